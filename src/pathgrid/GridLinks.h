#pragma once

#include "pathgrid/GridCell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// The grid's cells in one dense index (row by row) with their links resolved to dense
// indices (-1 none), built when a grid is loaded. Links that lead outside their rows
// count as absent. Blocked bits are not copied: they change between searches.
class GridLinks {
public:
    // rowStart has one entry per row plus the end.
    void build(const std::vector<GridCell>& cells, const std::vector<int32_t>& rowStart);
    void clear();

    // The four links of a cell side by side: a search reads them together.
    struct Link {
        int32_t previous, next, left, right;
    };

    const Link& of(int32_t d) const { return links_[size_t(d)]; }
    int32_t previousRow(int32_t d) const { return links_[size_t(d)].previous; }
    int32_t nextRow(int32_t d) const { return links_[size_t(d)].next; }
    int32_t left(int32_t d) const { return links_[size_t(d)].left; }
    int32_t right(int32_t d) const { return links_[size_t(d)].right; }
    int32_t row(int32_t d) const { return row_[size_t(d)]; }
    // Links and side distances that led outside their rows.
    int32_t brokenLinks() const { return broken_; }
    size_t memoryBytes() const;

private:
    std::vector<Link> links_;
    std::vector<int32_t> row_;
    int32_t broken_ = 0;
};

} // namespace qm
