/*
 * Resolves the links stored in grid cells to dense indices, so that stepping from cell to cell
 * needs no row arithmetic. build visits the cells row by row and fills one Link record and one row
 * number for each; a link that fails the range check in rowCell stays -1 and raises the broken
 * count. The result is a snapshot and must be built again when links or rows change.
 */
#include "pathgrid/GridLinks.h"

namespace qm {

namespace {

// The dense index of place `index` of row `row`; -1, counted as broken, outside the row.
int32_t rowCell(const std::vector<int32_t>& rowStart, int32_t row, int32_t index, int32_t& broken)
{
    const int32_t rows = int32_t(rowStart.size()) - 1;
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
    links_.assign(n, Link{-1, -1, -1, -1});
    row_.assign(n, 0);
    broken_ = 0;
    for (int32_t r = 0; r + 1 < int32_t(rowStart.size()); ++r) {
        const int32_t begin = rowStart[size_t(r)];
        for (int32_t d = begin; d < rowStart[size_t(r) + 1]; ++d) {
            const GridCell& cell = cells[size_t(d)];
            const int32_t index = d - begin;
            row_[size_t(d)] = r;
            Link& link = links_[size_t(d)];
            link.previous = linkedCell(rowStart, r - 1, cell.previousLink, broken_);
            link.next = linkedCell(rowStart, r + 1, cell.nextLink, broken_);
            // In a row that begins at 10, the cell at 12 has index 2; a left distance of 1 gives
            // index 1, dense index 11.
            if (cell.leftDistance() > 0)
                link.left = rowCell(rowStart, r, index - cell.leftDistance(), broken_);
            if (cell.rightDistance() > 0)
                link.right = rowCell(rowStart, r, index + cell.rightDistance(), broken_);
        }
    }
}

void GridLinks::clear()
{
    *this = GridLinks();
}

size_t GridLinks::memoryBytes() const
{
    return links_.capacity() * sizeof(Link) + row_.capacity() * sizeof(int32_t);
}

} // namespace qm
