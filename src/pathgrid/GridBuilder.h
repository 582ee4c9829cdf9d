#pragma once

#include "pathgrid/GridLattice.h"

#include <cstdint>
#include <vector>

namespace qm {

class KzGridData;

// Makes walk grids from a lattice of places, each holding floors (lowest first): the
// cells, their row links and side distances. Floors of neighbouring places are joined
// when their heights differ by at most `step`. For tools, tests and benchmarks.
class GridBuilder {
public:
    // Every place starts with one floor at groundHeight; columns are firstColumn onwards.
    GridBuilder(int32_t columns, int32_t rows, const GridLattice& lattice, int16_t firstColumn = 0,
                float groundHeight = 0.0f);

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    // Places are (row index, column offset); ones outside the lattice are ignored.
    void makeHole(int32_t row, int32_t column);
    void setGround(int32_t row, int32_t column, float height);
    void addFloor(int32_t row, int32_t column, float height);
    // Blocks every floor of the place.
    void block(int32_t row, int32_t column);
    float step = 0.75f;

    void build(KzGridData& grid) const;

private:
    struct Floor {
        uint16_t height; // quantised
        bool blocked;
    };
    std::vector<Floor>* place(int32_t row, int32_t column);
    const std::vector<Floor>* place(int32_t row, int32_t column) const;
    uint16_t quantise(float height) const;
    // Index of the floor of a place nearest to a height within the step, -1 none.
    int32_t linkedFloor(int32_t row, int32_t column, uint16_t height) const;

    int32_t columns_, rows_;
    GridLattice lattice_;
    int16_t firstColumn_;
    std::vector<std::vector<Floor>> places_;
};

} // namespace qm
