#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pathgrid/GridCell.h"
#include "pathgrid/GridLinks.h"

namespace qm {

class KzGridData;

// The A* search over one walk grid: eight moves per cell (straight 10, diagonal 11, no
// corner cutting), the heuristic 11 x max + min (it overestimates: routes favour
// progress over optimality), a distance limit, and a fallback to the explored cell
// nearest the goal on the goal's floor. Its results, ties included, are those of a
// search over a sorted open list where a node joins after the first node of its f.
//
// Layout: one 20-byte node per cell in a dense array, reset through the list of touched
// cells after each search; moves read from the grid's links; the open list is one
// intrusive list per integer f (a node joins right after its bucket's head), the bucket
// heads in a ring indexed by f modulo its size, with a bitmap of the non-empty buckets.
// The ring covers the spread of f in the open list and doubles in the rare search that
// spreads wider; everything else is sized when the search is made and kept, so a search
// allocates nothing.
class PathSearch {
public:
    explicit PathSearch(KzGridData& grid);

    // Dense start and goal cells; route ids written to out (start first). Sets the
    // grid's search limit to max cells x 10.
    int32_t find(int32_t start, int32_t goal, std::vector<uint32_t>& out, float maximumDistance);

    int32_t expanded() const { return expanded_; }
    size_t memoryBytes() const;

private:
    static constexpr int32_t kClosed = -2; // prev of a node not in the open list
    static constexpr int32_t kUnseen = -3; // prev of a node the search has not reached
    static constexpr int32_t kFirstRing = 1024; // buckets before the ring first grows

    struct Node {
        int32_t g, f, parent, next, prev;
    };

    int32_t heuristic(int32_t d) const;
    void expand(int32_t x);
    // The linked cell unless it is blocked; -1 otherwise.
    int32_t open(int32_t d) const;
    void tryCell(int32_t x, int32_t c, int32_t cost);
    void insert(int32_t n);
    void unlink(int32_t n);
    int32_t popLowest();
    void clearOpen();
    void forgetTouched();
    // The ring holds every f from the lowest open one up to `f`, growing when needed.
    void coverInRing(int32_t f);
    void growRing(int64_t spread);

    KzGridData& grid_;
    // The grid's cells, whose blocked bits change between searches, and its links; both
    // arrays stay until the grid is read again, which drops this search.
    const GridCell* cells_;
    const GridLinks& links_;
    std::vector<Node> nodes_;
    std::vector<int32_t> touched_;
    std::vector<int32_t> heads_; // by f modulo the ring size
    std::vector<uint64_t> nonEmpty_;
    int32_t ringMask_ = 0;
    // Lattice column and row index of each cell, for the heuristic.
    struct Place {
        int16_t column, row;
    };
    std::vector<Place> place_;
    int32_t lowest_ = 0;
    int32_t highest_ = 0; // no open f lies above it
    int32_t openCount_ = 0;
    int32_t goalColumn_ = 0, goalRow_ = 0;
    int32_t expanded_ = 0;
};

} // namespace qm
