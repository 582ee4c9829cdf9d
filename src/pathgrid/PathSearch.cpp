#include "pathgrid/PathSearch.h"

#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace {

constexpr int32_t kStraight = 10;
constexpr int32_t kDiagonal = 11;
constexpr float kSameFloor = 1.5f;

// max cells = maximum / cell size truncated toward zero, kept within what x 10 holds.
int32_t maximumCells(float maximumDistance, float cellSize)
{
    const float cells = maximumDistance / cellSize;
    if (std::isnan(cells))
        return 0;
    return int32_t(std::clamp(cells, -2.0e8f, 2.0e8f));
}

} // namespace

// What a search reads and writes on every step, copied into one local object: its fields
// stay in registers, and stores to nodes cannot be taken for stores to the members.
// Everything here is inlined into the search's loop.
struct PathSearch::Run {
    PathSearch& owner;
    Node* const nodes;
    const Place* const place;
    const GridLinks::Link* const links;
    const uint16_t number;
    const int32_t goalColumn, goalRow;
    int32_t* heads = nullptr;
    uint64_t* nonEmpty = nullptr;
    size_t words = 0;
    int32_t mask = 0;
    // Every open f lies in lowest..highest; an empty list holds the widest empty range.
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    int32_t count = 0;

    [[gnu::always_inline]] void readRing()
    {
        heads = owner.heads_.data();
        nonEmpty = owner.nonEmpty_.data();
        words = owner.nonEmpty_.size();
        mask = owner.ringMask_;
    }

    [[gnu::always_inline]] int32_t heuristic(int32_t d) const
    {
        const Place at = place[d];
        const int32_t dc = std::abs(at.column - goalColumn);
        const int32_t dr = std::abs(at.row - goalRow);
        return kDiagonal * std::max(dc, dr) + std::min(dc, dr);
    }

    // The linked cell unless it is blocked; -1 otherwise.
    [[gnu::always_inline]] int32_t open(int32_t d) const { return d >= 0 && !nodes[d].blocked ? d : -1; }

    // Among equal f a new node goes right after the first.
    [[gnu::always_inline]] void insert(int32_t n, Node& node)
    {
        const int32_t f = node.f;
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
        if (highest - lowest > mask) [[unlikely]] {
            owner.growRing(int64_t(highest) - lowest);
            readRing();
        }
        ++count;
        const int32_t slot = f & mask;
        const int32_t head = heads[slot];
        if (head < 0) {
            heads[slot] = n;
            node.next = -1;
            node.prev = -1;
            nonEmpty[slot / 64] |= uint64_t(1) << (slot % 64);
        } else {
            Node& first = nodes[head];
            node.next = first.next;
            node.prev = head;
            if (first.next >= 0)
                nodes[first.next].prev = n;
            first.next = n;
        }
    }

    [[gnu::always_inline]] void unlink(const Node& node)
    {
        if (node.prev == -1) {
            const int32_t slot = node.f & mask;
            heads[slot] = node.next;
            if (node.next >= 0)
                nodes[node.next].prev = -1;
            else
                nonEmpty[slot / 64] &= ~(uint64_t(1) << (slot % 64));
        } else {
            nodes[node.prev].next = node.next;
            if (node.next >= 0)
                nodes[node.next].prev = node.prev;
        }
        if (--count == 0) {
            lowest = INT32_MAX;
            highest = INT32_MIN;
        }
    }

    // The head of the lowest non-empty bucket at or after lowest, going round the ring
    // once at most.
    [[gnu::always_inline]] int32_t pop()
    {
        const int32_t from = lowest & mask;
        size_t word = size_t(from) / 64;
        uint64_t bits = nonEmpty[word] & (~uint64_t(0) << (from % 64));
        while (bits == 0) {
            word = word + 1 < words ? word + 1 : 0;
            bits = nonEmpty[word];
        }
        const int32_t slot = int32_t(word * 64 + size_t(std::countr_zero(bits)));
        lowest += (slot - from) & mask;
        const int32_t n = heads[slot];
        Node& node = nodes[n];
        const int32_t next = node.next;
        heads[slot] = next;
        if (next >= 0)
            nodes[next].prev = -1;
        else
            nonEmpty[word] &= ~(uint64_t(1) << (slot % 64));
        node.prev = kClosed;
        if (--count == 0) {
            lowest = INT32_MAX;
            highest = INT32_MIN;
        }
        return n;
    }

    // Cell c reached from x at cost g. A node's f - g is its heuristic, so a lower g is a
    // lower f.
    [[gnu::always_inline]] void tryCell(int32_t x, int32_t g, int32_t c)
    {
        Node& node = nodes[c];
        if (node.search != number) {
            node.search = number;
            node.g = g;
            node.f = g + heuristic(c);
            node.parent = x;
            insert(c, node);
        } else if (node.g > g) {
            if (node.prev != kClosed)
                unlink(node);
            node.f -= node.g - g;
            node.g = g;
            node.parent = x;
            insert(c, node);
        }
    }

    // The diagonals are the links of the straight neighbours, read only once both
    // straight cells are open (so the neighbour exists).
    [[gnu::always_inline]] void expand(int32_t x, int32_t g)
    {
        const GridLinks::Link& m = links[x];
        const int32_t n = open(m.next), p = open(m.previous), l = open(m.left), r = open(m.right);
        const int32_t straight = g + kStraight, diagonal = g + kDiagonal;
        // The diagonals as the row neighbours link them, open or not.
        int32_t nl = -1, nr = -1, pl = -1, pr = -1;
        if (n >= 0) {
            tryCell(x, straight, n);
            if (l >= 0 && open(nl = links[n].left) >= 0)
                tryCell(x, diagonal, nl);
            if (r >= 0 && open(nr = links[n].right) >= 0)
                tryCell(x, diagonal, nr);
        }
        if (p >= 0) {
            tryCell(x, straight, p);
            if (l >= 0 && open(pl = links[p].left) >= 0)
                tryCell(x, diagonal, pl);
            if (r >= 0 && open(pr = links[p].right) >= 0)
                tryCell(x, diagonal, pr);
        }
        // A diagonal reached both ways is tried once; in a layered grid the ways may differ.
        // The same cell both ways is the common case, told apart before its blocked bit.
        if (l >= 0) {
            tryCell(x, straight, l);
            int32_t c;
            if (n >= 0 && (c = links[l].next) != nl && open(c) >= 0)
                tryCell(x, diagonal, c);
            if (p >= 0 && (c = links[l].previous) != pl && open(c) >= 0)
                tryCell(x, diagonal, c);
        }
        if (r >= 0) {
            tryCell(x, straight, r);
            int32_t c;
            if (n >= 0 && (c = links[r].next) != nr && open(c) >= 0)
                tryCell(x, diagonal, c);
            if (p >= 0 && (c = links[r].previous) != pr && open(c) >= 0)
                tryCell(x, diagonal, c);
        }
    }
};

PathSearch::PathSearch(KzGridData& grid) : grid_(grid), links_(grid.links())
{
    const int32_t count = grid.cellCount();
    cells_ = count > 0 ? &grid.denseCell(0) : nullptr;
    nodes_.assign(size_t(count), Node{0, 0, -1, -1, kClosed, 0, 0});
    place_.resize(size_t(count));
    int32_t columnLow = 0, columnHigh = 0;
    for (int32_t d = 0; d < count; ++d) {
        const GridCell& cell = grid.denseCell(d);
        nodes_[size_t(d)].blocked = cell.blocked() ? 1 : 0;
        place_[size_t(d)] = Place{cell.column, int16_t(grid.links().row(d))};
        columnLow = d == 0 ? cell.column : std::min<int32_t>(columnLow, cell.column);
        columnHigh = d == 0 ? cell.column : std::max<int32_t>(columnHigh, cell.column);
    }
    // g stays below 11 per node of an acyclic parent chain; h below 12 per lattice span:
    // no ring needs more buckets than f has values.
    const int64_t span = std::max<int64_t>(columnHigh - columnLow, grid.rowCount());
    const int64_t highestF = int64_t(kDiagonal) * (count + 1) + 12 * (span + 1);
    heads_.assign(std::min<size_t>(std::bit_ceil(uint64_t(highestF + 1)), kFirstRing), -1);
    ringMask_ = int32_t(heads_.size()) - 1;
    nonEmpty_.assign(heads_.size() / 64 + 1, 0);
}

size_t PathSearch::memoryBytes() const
{
    return nodes_.capacity() * sizeof(Node) + place_.capacity() * sizeof(Place) +
           heads_.capacity() * sizeof(int32_t) + nonEmpty_.capacity() * sizeof(uint64_t);
}

int32_t PathSearch::find(int32_t start, int32_t goal, std::vector<uint32_t>& out, float maximumDistance)
{
    out.clear();
    const int32_t maxCells = maximumCells(maximumDistance, grid_.cellSize());
    const int32_t limit = maxCells * kStraight;
    grid_.setSearchLimit(limit);
    const int32_t end = search(start, goal, maxCells, limit);
    int32_t length = 0;
    for (int32_t n = end; n >= 0; n = nodes_[size_t(n)].parent)
        ++length;
    out.resize(size_t(length));
    for (int32_t n = end, i = length - 1; n >= 0; n = nodes_[size_t(n)].parent, --i)
        out[size_t(i)] = grid_.idOfDense(n);
    return length;
}

int32_t PathSearch::search(int32_t start, int32_t goal, int32_t maxCells, int32_t limit)
{
    const float goalFloor = grid_.floorHeight(cells_[goal]);
    Run run{*this,
            nodes_.data(),
            place_.data(),
            &links_.of(0),
            nextSearch(),
            place_[size_t(goal)].column,
            place_[size_t(goal)].row};
    run.readRing();
    Node* const nodes = run.nodes;
    nodes[start] = Node{0, run.heuristic(start), -1, -1, kClosed, run.number, nodes[start].blocked};
    run.insert(start, nodes[start]);
    int32_t best = -1, bestH = 0, expanded = 0, end = -1;
    while (run.count > 0) {
        const int32_t x = run.pop();
        ++expanded;
        if (x == goal) {
            end = x;
            break;
        }
        const Node& node = nodes[x];
        const int32_t h = node.f - node.g;
        if (best < 0 || (h < bestH && std::fabs(grid_.floorHeight(cells_[x]) - goalFloor) < kSameFloor)) {
            best = x;
            bestH = h;
        }
        if (maxCells > 0 && node.g > limit)
            break;
        run.expand(x, node.g);
    }
    if (run.count > 0)
        clearRing(run.lowest, run.highest);
    expanded_ = expanded;
    return end >= 0 ? end : best;
}

uint16_t PathSearch::nextSearch()
{
    if (++search_ == 0) {
        for (Node& node : nodes_)
            node.search = 0;
        search_ = 1;
    }
    return search_;
}

// The words of the ring from lowest's to highest's, round the ring once at most (the
// bitmap's last word is spare in a ring of 64 buckets or more).
void PathSearch::clearRing(int32_t lowest, int32_t highest)
{
    const size_t words = std::max<size_t>(heads_.size() / 64, 1);
    const int64_t spread = int64_t(highest) - lowest + (lowest & 63);
    const size_t visits = std::min<size_t>(size_t(spread / 64) + 1, words);
    size_t word = size_t(lowest & ringMask_) / 64;
    for (size_t i = 0; i < visits; ++i) {
        for (uint64_t bits = nonEmpty_[word]; bits != 0; bits &= bits - 1)
            heads_[word * 64 + size_t(std::countr_zero(bits))] = -1;
        nonEmpty_[word] = 0;
        word = word + 1 < words ? word + 1 : 0;
    }
}

// Each bucket's list moves whole: its head keeps the f of all its nodes.
void PathSearch::growRing(int64_t spread)
{
    size_t size = heads_.size();
    while (int64_t(size) <= spread)
        size *= 2;
    std::vector<int32_t> heads(size, -1);
    std::vector<uint64_t> nonEmpty(size / 64 + 1, 0);
    const int32_t mask = int32_t(size) - 1;
    for (int32_t head : heads_)
        if (head >= 0) {
            const int32_t slot = nodes_[size_t(head)].f & mask;
            heads[size_t(slot)] = head;
            nonEmpty[size_t(slot) / 64] |= uint64_t(1) << (slot % 64);
        }
    heads_ = std::move(heads);
    nonEmpty_ = std::move(nonEmpty);
    ringMask_ = mask;
}

} // namespace qm
