/*
 * Finds a route over grid cells with a best-first search whose choices can be followed step by
 * step. find() resets the state, then takes the head of the open list again and again, and
 * expand() offers its neighbours to tryCell(), which creates nodes or improves them. The tree
 * answers whether a cell was already reached, while the list decides what is expanded next. Both
 * link the same pool entries by raw pointer, so the pool must not move during a search. When the
 * goal is not reached, the route ends at the best node expanded so far.
 */
#include "LiteralPathSearch.h"

#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm::test {

// Estimates the remaining cost, and both cells must exist. It can exceed the true cost: 3 columns
// and 1 row away gives 11 * 3 + 1 = 34, while one diagonal and two straight steps on open ground
// cost 11 + 20 = 31. A node already expanded can therefore be reached more cheaply later, which
// tryCell() allows for.
int32_t LiteralPathSearch::heuristic(const KzGridData& grid, uint32_t cell) const
{
    // The column is read from the cell because holes and layers make the index within a row differ
    // from it; the row is part of the id.
    const int32_t dc = std::abs(grid.cell(cell)->column - grid.cell(goal_)->column);
    const int32_t dr = std::abs(cellIdRow(cell) - cellIdRow(goal_));
    return 11 * std::max(dc, dr) + std::min(dc, dr);
}

// The returned pointer lasts only while push_back stays within the reserved capacity. PathNode{}
// clears the links, so a new node is a leaf of height 0.
LiteralPathSearch::PathNode* LiteralPathSearch::createNode(uint32_t cell, int32_t f)
{
    pool_.push_back(PathNode{});
    PathNode* node = &pool_.back();
    node->cell = cell;
    node->f = f;
    return node;
}

LiteralPathSearch::PathNode* LiteralPathSearch::findNode(uint32_t cell) const
{
    PathNode* node = root_;
    while (node && node->cell != cell)
        node = cell < node->cell ? node->left : node->right;
    return node;
}

void LiteralPathSearch::update(PathNode* node)
{
    // A missing child counts as -1, which gives a leaf height 0. With a single leaf on the right,
    // height is 0 + 1 = 1 and balance is 0 - (-1) = 1.
    const int l = node->left ? node->left->height : -1;
    const int r = node->right ? node->right->height : -1;
    node->height = uint8_t(std::max(l, r) + 1);
    node->balance = int8_t(r - l);
}

// Turns node down to the left (its right child comes up) or to the right.
LiteralPathSearch::PathNode* LiteralPathSearch::rotate(PathNode* node, bool toLeft)
{
    PathNode* up = toLeft ? node->right : node->left;
    PathNode* moved = toLeft ? up->left : up->right;
    (toLeft ? node->right : node->left) = moved;
    if (moved)
        moved->treeParent = node;
    (toLeft ? up->left : up->right) = node;
    up->treeParent = node->treeParent;
    // Whatever pointed at node, the root or its parent's link, must now point at up; this reads
    // the old treeParent, so it comes before that is overwritten.
    if (!node->treeParent)
        root_ = up;
    else if (node->treeParent->left == node)
        node->treeParent->left = up;
    else
        node->treeParent->right = up;
    node->treeParent = up;
    // node now hangs below up, and up's height is taken from it, so node is updated first.
    update(node);
    update(up);
    return up;
}

// Climbs from the parent of a new node to the root, refreshing heights and turning where the sides
// differ by 2. After a turn it goes on from the subtree's new top. A null start, as for the first
// node of a search, does nothing.
void LiteralPathSearch::rebalance(PathNode* node)
{
    for (; node; node = node->treeParent) {
        update(node);
        if (node->balance > 1) {
            // A right child leaning left needs two turns. Inserting 1, 3, 2 gives node 1 balance 2
            // and node 3 balance -1: turning 3 to the right brings 2 up, then turning 1 to the
            // left makes 2 the top.
            if (node->right->balance < 0)
                rotate(node->right, false);
            node = rotate(node, true);
        } else if (node->balance < -1) {
            if (node->left->balance > 0)
                rotate(node->left, true);
            node = rotate(node, false);
        }
    }
}

void LiteralPathSearch::insertNode(PathNode* node)
{
    PathNode** link = &root_;
    PathNode* parent = nullptr;
    while (*link) {
        parent = *link;
        link = node->cell < parent->cell ? &parent->left : &parent->right;
    }
    *link = node;
    node->treeParent = parent;
    rebalance(parent);
}

// Keeps the list in rising f. The order among equal f decides which node is expanded next, and so
// can change the route and the expansion count: adding c to a, b of the same f gives a, c, b.
void LiteralPathSearch::openInsert(PathNode* node)
{
    node->open = 1;
    if (!head_) {
        head_ = node;
        node->next = node->previous = nullptr;
        return;
    }
    PathNode* at = head_;
    PathNode* last = nullptr;
    while (at && at->f < node->f) {
        last = at;
        at = at->next;
    }
    // last is set here, because the list was not empty and the loop passed at least one node.
    if (!at) { // ran off the end
        last->next = node;
        node->previous = last;
        node->next = nullptr;
    } else if (at->f == node->f) { // right after the first of its f
        node->next = at->next;
        node->previous = at;
        if (at->next)
            at->next->previous = node;
        at->next = node;
    } else { // right before
        node->next = at;
        node->previous = at->previous;
        if (at->previous)
            at->previous->next = node;
        else
            head_ = node;
        at->previous = node;
    }
}

void LiteralPathSearch::openUnlink(PathNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    node->next = node->previous = nullptr;
    node->open = 0;
}

// Records x as the way to cell if that is new or cheaper. The estimate for a cell is fixed, so
// comparing f compares g, and on a tie the earlier parent stays.
void LiteralPathSearch::tryCell(const KzGridData& grid, PathNode* x, uint32_t cell, int32_t cost)
{
    const int32_t g = x->g + cost;
    const int32_t f = g + heuristic(grid, cell);
    PathNode* node = findNode(cell);
    if (!node) {
        node = createNode(cell, f);
        node->g = g;
        node->pathParent = x;
        insertNode(node);
        openInsert(node);
    } else if (node->f > f) {
        node->f = f;
        node->g = g;
        node->pathParent = x;
        // A node's place depends on f, so an open one is taken out before it is inserted again;
        // one already expanded simply becomes open once more.
        if (node->open)
            openUnlink(node);
        openInsert(node);
    }
}

// Straight steps cost 10 and diagonals 11. A diagonal needs both straight neighbours beside it,
// and is looked up through each of them; the second lookup is tried only when it leads to a
// different cell. The order of the calls matters, since it settles ties in the open list.
void LiteralPathSearch::expand(KzGridData& grid, PathNode* x)
{
    const uint32_t n = grid.neighbourNextRow(x->cell), p = grid.neighbourPreviousRow(x->cell);
    const uint32_t l = grid.neighbourLeft(x->cell), r = grid.neighbourRight(x->cell);
    uint32_t step2 = 0, step3 = 0, step5 = 0, step6 = 0;
    if (n) {
        tryCell(grid, x, n, 10);
        if (l && (step2 = grid.neighbourLeft(n)))
            tryCell(grid, x, step2, 11);
        if (r && (step3 = grid.neighbourRight(n)))
            tryCell(grid, x, step3, 11);
    }
    if (p) {
        tryCell(grid, x, p, 10);
        if (l && (step5 = grid.neighbourLeft(p)))
            tryCell(grid, x, step5, 11);
        if (r && (step6 = grid.neighbourRight(p)))
            tryCell(grid, x, step6, 11);
    }
    if (l) {
        tryCell(grid, x, l, 10);
        uint32_t c;
        if (n && (c = grid.neighbourNextRow(l)) && c != step2)
            tryCell(grid, x, c, 11);
        if (p && (c = grid.neighbourPreviousRow(l)) && c != step5)
            tryCell(grid, x, c, 11);
    }
    if (r) {
        tryCell(grid, x, r, 10);
        uint32_t c;
        if (n && (c = grid.neighbourNextRow(r)) && c != step3)
            tryCell(grid, x, c, 11);
        if (p && (c = grid.neighbourPreviousRow(r)) && c != step6)
            tryCell(grid, x, c, 11);
    }
}

int32_t LiteralPathSearch::find(KzGridData& grid, uint32_t start, uint32_t goal, std::vector<uint32_t>& out,
                                float maximumDistance)
{
    out.clear();
    expanded_ = 0;
    if (!grid.cell(start) || !grid.cell(goal))
        return 0;
    // With a distance of 4.5 and cells of 0.5 this is 9 cells, a cost limit of 90. Zero, negative
    // or less than one cell gives no positive count, and the check in the loop then sets no bound.
    const int32_t maxCells = int32_t(maximumDistance / grid.cellSize());
    if (pool_.capacity() == 0)
        pool_.reserve(size_t(grid.cellCount()) + 1);
    grid.setSearchLimit(maxCells * 10);
    pool_.clear();
    head_ = root_ = nullptr;
    goal_ = goal;
    PathNode* best = nullptr;
    PathNode* end = nullptr;
    Vector3 at;
    grid.cellPosition(goal, at);
    const float goalFloor = at.y;

    PathNode* first = createNode(start, heuristic(grid, start));
    insertNode(first);
    openInsert(first);
    while (head_) {
        PathNode* x = head_;
        openUnlink(x);
        ++expanded_;
        // The goal counts when it is taken from the list, not when first reached, so a cheaper way
        // found in between still replaces its parent.
        if (x->cell == goal) {
            end = x;
            break;
        }
        grid.cellPosition(x->cell, at);
        // f - g is the estimate to the goal. The start becomes best whatever its height; later
        // nodes must be strictly nearer and within 1.5 of the goal's height.
        if (!best)
            best = x;
        else if (x->f - x->g < best->f - best->g && std::fabs(at.y - goalFloor) < 1.5f)
            best = x;
        // Tested after best is updated, so the node that passes the limit can itself end the
        // route.
        if (maxCells > 0 && x->g > grid.searchLimit())
            break;
        expand(grid, x);
    }
    if (!end)
        end = best;
    if (!end)
        return 0;
    int32_t length = 0;
    // A parent's g is at least 10 below its child's, so this walk cannot loop and stops at the
    // start, whose parent is null.
    for (PathNode* node = end; node; node = node->pathParent)
        ++length;
    out.resize(size_t(length));
    // Parents lead from the end back to the start, so the output is filled from its last place.
    int32_t i = length;
    for (PathNode* node = end; node; node = node->pathParent)
        out[size_t(--i)] = node->cell;
    return length;
}

} // namespace qm::test
