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
// Layout: one 24-byte node per cell in a dense array, after a sentinel that stands for a
// missing link. A node's key holds the number of the search that reached it and ~g, or
// "blocked" (the grid passes its changes on): one compare tells a move to a missing or
// blocked cell, to a cell this search has not reached and to one it reached at a higher g
// apart, so nothing is reset between searches. The node also holds its open-list links,
// its route parent and its heuristic (f is g + h). Beside the nodes: each cell's lattice
// place, and a byte telling where the two ways to a diagonal lead to different cells.
// Moves read from the grid's links; the open list is one intrusive list per integer f (a
// node joins right after its bucket's head), the bucket heads in a ring indexed by f
// modulo its size, with a bitmap of the non-empty buckets. The ring covers the spread of
// f in the open list and doubles in the rare search that spreads wider; everything else
// is sized when the search is made and kept, so a search allocates nothing.
class PathSearch {
public:
    explicit PathSearch(KzGridData& grid);

    // Dense start and goal cells; route ids written to out (start first). Sets the
    // grid's search limit to max cells x 10.
    int32_t find(int32_t start, int32_t goal, std::vector<uint32_t>& out, float maximumDistance);

    int32_t expanded() const { return expanded_; }
    // The grid's setBlocked, for the dense cell d.
    void setBlocked(int32_t d, bool blocked) { nodes_[size_t(d) + 1].key = blocked ? kBlockedKey : 0; }
    size_t memoryBytes() const;

private:
    static constexpr int32_t kClosed = -2; // prev of a node not in the open list
    static constexpr int32_t kFirstRing = 1024; // buckets before the ring first grows
    // Above every key a search gives: search numbers are 16-bit.
    static constexpr uint64_t kBlockedKey = ~uint64_t(0);

    struct Node {
        uint64_t key;
        int32_t parent, next, prev; // links to -1 land on the sentinel, which no search reads
        int32_t h;                  // the heuristic, set when this search first reaches the node
    };
    // Lattice column and row index of each cell, for the heuristic.
    struct Place {
        int16_t column, row;
    };
    struct Run;

    // The explored node the search ends on: the goal, or the fallback; -1 for none.
    int32_t search(int32_t start, int32_t goal, int32_t maxCells, int32_t limit);
    // A number no key carries yet; when the numbers wrap, every cell forgets its search.
    uint32_t nextSearch();
    // Empties the buckets a search left, their f within lowest..highest.
    void clearRing(int32_t lowest, int32_t highest);
    void growRing(int64_t spread);

    KzGridData& grid_;
    // The grid's cells (for floor heights) and its links; both arrays stay until the grid is
    // read again, which drops this search.
    const GridCell* cells_;
    const GridLinks& links_;
    // The sentinel, then the node of each dense cell.
    std::vector<Node> nodes_;
    std::vector<Place> place_;
    std::vector<uint8_t> ways_; // the waysThatDiffer bits of each cell
    std::vector<int32_t> heads_; // by f modulo the ring size
    std::vector<uint64_t> nonEmpty_;
    int32_t ringMask_ = 0;
    uint16_t search_ = 0; // the current search's number; wraps after 65,535 searches
    int32_t expanded_ = 0;
};

} // namespace qm
