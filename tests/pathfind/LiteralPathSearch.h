#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class KzGridData;

namespace test {

// The route search exactly as first written down: a pool of nodes reserved once, a
// height-balanced tree of nodes keyed by cell id, and an open list kept sorted by f
// with a linear walk. Kept as the reference the engine's search must equal.
class LiteralPathSearch {
public:
    // Cells of the route from start to the end node; the grid's search limit is set.
    int32_t find(KzGridData& grid, uint32_t start, uint32_t goal, std::vector<uint32_t>& out, float maximumDistance);
    int32_t expanded() const { return expanded_; }

private:
    struct PathNode {
        PathNode* treeParent;
        PathNode* left;
        PathNode* right;
        uint8_t height;
        int8_t balance;
        PathNode* next;
        PathNode* previous;
        uint8_t open;
        uint32_t cell;
        PathNode* pathParent;
        int32_t g;
        int32_t f;
    };

    int32_t heuristic(const KzGridData& grid, uint32_t cell) const;
    PathNode* createNode(uint32_t cell, int32_t f);
    PathNode* findNode(uint32_t cell) const;
    void insertNode(PathNode* node);
    void rebalance(PathNode* node);
    PathNode* rotate(PathNode* node, bool toLeft);
    void update(PathNode* node);
    void openInsert(PathNode* node);
    void openUnlink(PathNode* node);
    void expand(KzGridData& grid, PathNode* x);
    void tryCell(const KzGridData& grid, PathNode* x, uint32_t cell, int32_t cost);

    std::vector<PathNode> pool_;
    PathNode* root_ = nullptr;
    PathNode* head_ = nullptr;
    uint32_t goal_ = 0;
    int32_t expanded_ = 0;
};

} // namespace test
} // namespace qm
