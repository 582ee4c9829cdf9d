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

// Where the two ways to a diagonal lead to different cells (a layered grid, or a link
// missing one way): the left neighbour's next-row link against the next row's left link,
// and so on.
constexpr uint8_t kLeftNext = 1, kLeftPrevious = 2, kRightNext = 4, kRightPrevious = 8;

// The bits of cell d; none where either straight link is missing.
uint8_t waysThatDiffer(const GridLinks& links, int32_t d)
{
    const GridLinks::Link& m = links.of(d);
    uint8_t out = 0;
    if (m.left >= 0 && m.next >= 0 && links.nextRow(m.left) != links.left(m.next))
        out |= kLeftNext;
    if (m.left >= 0 && m.previous >= 0 && links.previousRow(m.left) != links.left(m.previous))
        out |= kLeftPrevious;
    if (m.right >= 0 && m.next >= 0 && links.nextRow(m.right) != links.right(m.next))
        out |= kRightNext;
    if (m.right >= 0 && m.previous >= 0 && links.previousRow(m.right) != links.right(m.previous))
        out |= kRightPrevious;
    return out;
}

int32_t heuristic(int32_t column, int32_t row, int32_t goalColumn, int32_t goalRow)
{
    const int32_t dc = std::abs(column - goalColumn);
    const int32_t dr = std::abs(row - goalRow);
    return kDiagonal * std::max(dc, dr) + std::min(dc, dr);
}

} // namespace

// What a search reads and writes on every step, copied into one local object: its fields
// stay in registers, and stores to nodes cannot be taken for stores to the members.
// Everything here is inlined into the search's loop.
struct PathSearch::Run {
    PathSearch& owner;
    Node* const nodes; // by dense cell: the sentinel at -1
    const Place* const place;
    const GridLinks::Link* const links;
    const uint8_t* const ways;
    const uint64_t number; // the search's number in a key's high half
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

    [[gnu::always_inline]] int32_t heuristicOf(int32_t d) const
    {
        return heuristic(place[d].column, place[d].row, goalColumn, goalRow);
    }

    // The key of a cell reached at cost g in this search: higher than the key of a cell
    // an earlier search reached or this one reached at a higher g, lower than blocked.
    [[gnu::always_inline]] uint64_t keyOf(int32_t g) const { return number | ~uint32_t(g); }
    [[gnu::always_inline]] static int32_t costOf(uint64_t key) { return int32_t(~uint32_t(key)); }
    [[gnu::always_inline]] uint64_t key(int32_t d) const { return nodes[d].key; }

    // Among equal f a new node goes right after the first.
    [[gnu::always_inline]] void insert(int32_t n, Node& node, int32_t f)
    {
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
        if (highest - lowest > mask) [[unlikely]] {
            owner.growRing(int64_t(highest) - lowest);
            readRing();
        }
        ++count;
        // Without a branch: links to and from -1 land on the sentinel, which no search reads.
        const int32_t slot = f & mask;
        const int32_t head = heads[slot];
        const bool empty = head < 0;
        const int32_t after = nodes[head].next | -int32_t(empty);
        node.next = after;
        node.prev = head;
        nodes[after].prev = n;
        nodes[head].next = n;
        heads[slot] = empty ? n : head;
        nonEmpty[slot / 64] |= uint64_t(1) << (slot % 64);
    }

    [[gnu::always_inline]] void unlink(const Node& node)
    {
        if (node.prev == -1) {
            const int32_t slot = (costOf(node.key) + node.h) & mask;
            heads[slot] = node.next;
            nonEmpty[slot / 64] &= ~(uint64_t(node.next < 0) << (slot % 64));
        } else {
            nodes[node.prev].next = node.next;
        }
        nodes[node.next].prev = node.prev;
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
        nodes[next].prev = -1;
        nonEmpty[word] &= ~(uint64_t(next < 0) << (slot % 64));
        node.prev = kClosed;
        if (--count == 0) {
            lowest = INT32_MAX;
            highest = INT32_MIN;
        }
        return n;
    }

    // Cell c reached from x at cost g, its key k = keyOf(g): taken when the cell's key is
    // lower (open, and not reached or reached at a higher g). A node's f - g is its
    // heuristic, so a lower g is a lower f.
    [[gnu::always_inline]] void tryCell(int32_t x, int32_t g, uint64_t k, int32_t c)
    {
        Node& node = nodes[c];
        if (node.key >= k)
            return;
        if ((node.key & ~uint64_t(0xFFFFFFFF)) != number)
            node.h = heuristicOf(c);
        else if (node.prev != kClosed)
            unlink(node);
        node.key = k;
        node.parent = x;
        insert(c, node, g + node.h);
    }

    // The diagonals are the links of the straight neighbours, read only once both
    // straight cells are open (so the neighbour exists); a blocked or missing diagonal
    // fails tryCell's compare. A diagonal reached both ways is tried once: the second way
    // only where the ways differ.
    [[gnu::always_inline]] void expand(int32_t x, int32_t g)
    {
        const GridLinks::Link& m = links[x];
        const int32_t n = m.next, p = m.previous, l = m.left, r = m.right;
        const bool on = key(n) != kBlockedKey, op = key(p) != kBlockedKey;
        const bool ol = key(l) != kBlockedKey, orr = key(r) != kBlockedKey;
        const int32_t straight = g + kStraight, diagonal = g + kDiagonal;
        const uint64_t straightKey = keyOf(straight), diagonalKey = keyOf(diagonal);
        // A missing or blocked straight cell fails on its key; a diagonal beside one is
        // tried with key 0, which fails, on a link of a cell that exists.
        const GridLinks::Link& ln = links[on ? n : x];
        const GridLinks::Link& lp = links[op ? p : x];
        tryCell(x, straight, straightKey, n);
        tryCell(x, diagonal, on & ol ? diagonalKey : 0, ln.left);
        tryCell(x, diagonal, on & orr ? diagonalKey : 0, ln.right);
        tryCell(x, straight, straightKey, p);
        tryCell(x, diagonal, op & ol ? diagonalKey : 0, lp.left);
        tryCell(x, diagonal, op & orr ? diagonalKey : 0, lp.right);
        const uint32_t differ = ways[x];
        tryCell(x, straight, straightKey, l);
        if ((differ & (kLeftNext | kLeftPrevious)) && ol) [[unlikely]] {
            if (on && (differ & kLeftNext))
                tryCell(x, diagonal, diagonalKey, links[l].next);
            if (op && (differ & kLeftPrevious))
                tryCell(x, diagonal, diagonalKey, links[l].previous);
        }
        tryCell(x, straight, straightKey, r);
        if ((differ & (kRightNext | kRightPrevious)) && orr) [[unlikely]] {
            if (on && (differ & kRightNext))
                tryCell(x, diagonal, diagonalKey, links[r].next);
            if (op && (differ & kRightPrevious))
                tryCell(x, diagonal, diagonalKey, links[r].previous);
        }
    }
};

PathSearch::PathSearch(KzGridData& grid) : grid_(grid), links_(grid.links())
{
    const int32_t count = grid.cellCount();
    cells_ = count > 0 ? &grid.denseCell(0) : nullptr;
    nodes_.assign(size_t(count) + 1, Node{kBlockedKey, -1, -1, kClosed, 0});
    place_.resize(size_t(count));
    ways_.resize(size_t(count));
    int32_t columnLow = 0, columnHigh = 0;
    for (int32_t d = 0; d < count; ++d) {
        const GridCell& cell = grid.denseCell(d);
        Node& node = nodes_[size_t(d) + 1];
        node.key = cell.blocked() ? kBlockedKey : 0;
        place_[size_t(d)] = Place{cell.column, int16_t(links_.row(d))};
        ways_[size_t(d)] = waysThatDiffer(links_, d);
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
    return nodes_.capacity() * sizeof(Node) + place_.capacity() * sizeof(Place) + ways_.capacity() + heads_.capacity() * sizeof(int32_t) +
           nonEmpty_.capacity() * sizeof(uint64_t);
}

int32_t PathSearch::find(int32_t start, int32_t goal, std::vector<uint32_t>& out, float maximumDistance)
{
    out.clear();
    const int32_t maxCells = maximumCells(maximumDistance, grid_.cellSize());
    const int32_t limit = maxCells * kStraight;
    grid_.setSearchLimit(limit);
    const int32_t end = search(start, goal, maxCells, limit);
    int32_t length = 0;
    for (int32_t n = end; n >= 0; n = nodes_[size_t(n) + 1].parent)
        ++length;
    out.resize(size_t(length));
    for (int32_t n = end, i = length - 1; n >= 0; n = nodes_[size_t(n) + 1].parent, --i)
        out[size_t(i)] = grid_.idOfDense(n);
    return length;
}

int32_t PathSearch::search(int32_t start, int32_t goal, int32_t maxCells, int32_t limit)
{
    const float goalFloor = grid_.floorHeight(cells_[goal]);
    Node* const nodes = nodes_.data() + 1;
    Run run{*this,     nodes, place_.data(), &links_.of(0), ways_.data(), uint64_t(nextSearch()) << 32,
            place_[size_t(goal)].column, place_[size_t(goal)].row};
    run.readRing();
    // A blocked start keeps its key, which reads as g 0: no move tries it.
    Node& first = nodes[start];
    if (first.key != kBlockedKey)
        first.key = run.keyOf(0);
    first.parent = -1;
    first.h = run.heuristicOf(start);
    run.insert(start, first, first.h);
    int32_t best = -1, bestH = 0, expanded = 0, end = -1;
    while (run.count > 0) {
        const int32_t x = run.pop();
        ++expanded;
        if (x == goal) {
            end = x;
            break;
        }
        const Node& node = nodes[x];
        const int32_t g = Run::costOf(node.key);
        const int32_t h = node.h;
        if (best < 0 || (h < bestH && std::fabs(grid_.floorHeight(cells_[x]) - goalFloor) < kSameFloor)) {
            best = x;
            bestH = h;
        }
        if (maxCells > 0 && g > limit)
            break;
        run.expand(x, g);
    }
    if (run.count > 0)
        clearRing(run.lowest, run.highest);
    expanded_ = expanded;
    return end >= 0 ? end : best;
}

uint32_t PathSearch::nextSearch()
{
    if (++search_ == 0) {
        for (Node& node : nodes_)
            node.key = node.key == kBlockedKey ? kBlockedKey : 0;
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
            const Node& node = nodes_[size_t(head) + 1];
            const int32_t slot = (int32_t(~uint32_t(node.key)) + node.h) & mask;
            heads[size_t(slot)] = head;
            nonEmpty[size_t(slot) / 64] |= uint64_t(1) << (slot % 64);
        }
    heads_ = std::move(heads);
    nonEmpty_ = std::move(nonEmpty);
    ringMask_ = mask;
}

} // namespace qm
