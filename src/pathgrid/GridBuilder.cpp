/*
 * Builds a walk grid from a rectangle of places that each hold a sorted list of quantised floors.
 * The editing calls change only these lists; build then numbers the floors row by row, links each
 * to the nearest floor within the step in its four neighbouring places and hands the finished
 * cells to the grid. Because build changes nothing here, the builder can be edited further and
 * built again.
 */
#include "pathgrid/GridBuilder.h"

#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <cmath>

namespace qm {

// quantise reads lattice_, so lattice_ must stay declared before places_, whose initialiser calls
// it.
GridBuilder::GridBuilder(int32_t columns, int32_t rows, const GridLattice& lattice, int16_t firstColumn,
                         float groundHeight)
    : columns_(columns), rows_(rows), lattice_(lattice), firstColumn_(firstColumn),
      places_(size_t(columns) * size_t(rows), std::vector<Floor>{Floor{quantise(groundHeight), false}})
{
}

std::vector<GridBuilder::Floor>* GridBuilder::place(int32_t row, int32_t column)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return nullptr;
    return &places_[size_t(row) * size_t(columns_) + size_t(column)];
}

const std::vector<GridBuilder::Floor>* GridBuilder::place(int32_t row, int32_t column) const
{
    return const_cast<GridBuilder*>(this)->place(row, column);
}

uint16_t GridBuilder::quantise(float height) const
{
    // With offset 0 and scale 100, height 50 gives 16383.5 and rounds to 16384. Results outside
    // the range are clamped, which keeps bit 15 free for the blocked flag.
    const double q = std::round(double(height - lattice_.heightOffset) / lattice_.heightScale * 32767.0);
    return uint16_t(std::clamp(q, 0.0, 32767.0));
}

void GridBuilder::makeHole(int32_t row, int32_t column)
{
    if (auto* floors = place(row, column))
        floors->clear();
}

void GridBuilder::setGround(int32_t row, int32_t column, float height)
{
    if (auto* floors = place(row, column)) {
        // A hole gets a floor back here, since front needs one to exist. An existing lowest floor
        // keeps its blocked flag.
        if (floors->empty())
            floors->push_back(Floor{0, false});
        floors->front().height = quantise(height);
        // The ground may now lie above another floor: with floors at 0 and 3, setting 5 leaves 3
        // and 5, and the next call changes the one at 3.
        std::sort(floors->begin(), floors->end(), [](const Floor& a, const Floor& b) { return a.height < b.height; });
    }
}

void GridBuilder::addFloor(int32_t row, int32_t column, float height)
{
    if (auto* floors = place(row, column)) {
        floors->push_back(Floor{quantise(height), false});
        std::sort(floors->begin(), floors->end(), [](const Floor& a, const Floor& b) { return a.height < b.height; });
    }
}

void GridBuilder::block(int32_t row, int32_t column)
{
    if (auto* floors = place(row, column))
        for (Floor& floor : *floors)
            floor.blocked = true;
}

int32_t GridBuilder::linkedFloor(int32_t row, int32_t column, uint16_t height) const
{
    const auto* floors = place(row, column);
    if (!floors)
        return -1;
    const float scale = lattice_.heightScale / 32767.0f;
    int32_t best = -1;
    float bestGap = 0;
    for (size_t k = 0; k < floors->size(); ++k) {
        const float gap = std::fabs(float(int32_t((*floors)[k].height) - int32_t(height)) * scale);
        // The strict comparison keeps the lower of two equally near floors, as floors are sorted
        // lowest first.
        if (gap <= step && (best < 0 || gap < bestGap)) {
            best = int32_t(k);
            bestGap = gap;
        }
    }
    return best;
}

void GridBuilder::build(KzGridData& grid) const
{
    // Where each place's floors begin in its row.
    std::vector<int32_t> firstIndex(places_.size());
    for (int32_t r = 0; r < rows_; ++r) {
        int32_t index = 0;
        for (int32_t c = 0; c < columns_; ++c) {
            // Floor counts 1, 2, 0, 1 along a row give first indices 0, 1, 3, 3.
            firstIndex[size_t(r) * size_t(columns_) + size_t(c)] = index;
            index += int32_t(place(r, c)->size());
        }
    }
    const auto indexOf = [&](int32_t r, int32_t c, int32_t k) {
        // A missing floor must return before firstIndex is read, as the neighbour may lie outside
        // the lattice.
        return k < 0 ? -1 : firstIndex[size_t(r) * size_t(columns_) + size_t(c)] + k;
    };
    std::vector<std::vector<GridCell>> cellRows(static_cast<size_t>(rows_));
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            const auto& floors = *place(r, c);
            for (size_t k = 0; k < floors.size(); ++k) {
                GridCell cell;
                cell.column = int16_t(firstColumn_ + c);
                cell.height = uint16_t(floors[k].height | (floors[k].blocked ? GridCell::kBlocked : 0));
                cell.previousLink = int16_t(indexOf(r - 1, c, r > 0 ? linkedFloor(r - 1, c, floors[k].height) : -1));
                cell.nextLink = int16_t(indexOf(r + 1, c, linkedFloor(r + 1, c, floors[k].height)));
                const int32_t self = indexOf(r, c, int32_t(k));
                const int32_t left = indexOf(r, c - 1, c > 0 ? linkedFloor(r, c - 1, floors[k].height) : -1);
                const int32_t right = indexOf(r, c + 1, linkedFloor(r, c + 1, floors[k].height));
                // Side links are stored as distances in 4 bits, so one over 15 becomes 0, no
                // neighbour. From index 3 with a left floor at index 1 and a right one at 4, back
                // is 2, forward is 1 and sides is 0x21.
                const int32_t back = left < 0 || self - left > 15 ? 0 : self - left;
                const int32_t forward = right < 0 || right - self > 15 ? 0 : right - self;
                cell.sides = uint8_t(back << 4 | forward);
                cellRows[size_t(r)].push_back(cell);
            }
        }
    }
    grid.assign(lattice_, cellRows);
}

} // namespace qm
