/*
 * Turns the row-relative links of grid cells into dense indices, held in parallel arrays with one
 * entry per cell. build resolves a cell's two row links and two side distances through rowCell,
 * which checks the range and counts what falls outside. A new build starts the arrays and the
 * count afresh.
 */
#include "pathfind/grid/GridLinks.h"

namespace qm {

namespace {

// The dense index of place `index` of row `row`; -1, counted as broken, outside the row.
int32_t rowCell(const std::vector<int32_t>& rowStart, int32_t row, int32_t index, int32_t& broken)
{
    const int32_t rows = int32_t(rowStart.size()) - 1;
    // With row starts {0, 3, 5}, place 1 of row 1 is 3 + 1 = 4, while place 2 is broken because
    // that row holds two cells.
    if (row < 0 || row >= rows || index < 0 || index >= rowStart[size_t(row) + 1] - rowStart[size_t(row)]) {
        ++broken;
        return -1;
    }
    return rowStart[size_t(row)] + index;
}

// A row link: -1 names none.
int32_t linkedCell(const std::vector<int32_t>& rowStart, int32_t row, int32_t link, int32_t& broken)
{
    return link == -1 ? -1 : rowCell(rowStart, row, link, broken);
}

} // namespace

void GridLinks::build(const std::vector<GridCell>& cells, const std::vector<int32_t>& rowStart)
{
    const size_t n = cells.size();
    previous_.assign(n, -1);
    next_.assign(n, -1);
    left_.assign(n, -1);
    right_.assign(n, -1);
    row_.assign(n, 0);
    broken_ = 0;
    for (int32_t r = 0; r + 1 < int32_t(rowStart.size()); ++r) {
        const int32_t begin = rowStart[size_t(r)];
        for (int32_t d = begin; d < rowStart[size_t(r) + 1]; ++d) {
            const GridCell& cell = cells[size_t(d)];
            const int32_t index = d - begin;
            row_[size_t(d)] = r;
            previous_[size_t(d)] = linkedCell(rowStart, r - 1, cell.previousLink, broken_);
            next_[size_t(d)] = linkedCell(rowStart, r + 1, cell.nextLink, broken_);
            // Distance 0 means no neighbour, so the entry stays -1 and nothing is counted as
            // broken.
            if (cell.leftDistance() > 0)
                left_[size_t(d)] = rowCell(rowStart, r, index - cell.leftDistance(), broken_);
            if (cell.rightDistance() > 0)
                right_[size_t(d)] = rowCell(rowStart, r, index + cell.rightDistance(), broken_);
        }
    }
}

void GridLinks::clear()
{
    *this = GridLinks();
}

size_t GridLinks::memoryBytes() const
{
    // The five arrays get the same length in build, so one capacity stands for them all.
    return 5 * previous_.capacity() * sizeof(int32_t);
}

} // namespace qm
