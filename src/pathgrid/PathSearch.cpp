#include "pathgrid/PathSearch.h"

#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <bit>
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

PathSearch::PathSearch(KzGridData& grid) : grid_(grid), links_(grid.links())
{
    const int32_t count = grid.cellCount();
    cells_ = count > 0 ? &grid.denseCell(0) : nullptr;
    nodes_.assign(size_t(count), Node{0, 0, -1, -1, kUnseen});
    touched_.reserve(size_t(count));
    place_.resize(size_t(count));
    int32_t columnLow = 0, columnHigh = 0;
    for (int32_t d = 0; d < count; ++d) {
        const GridCell& cell = grid.denseCell(d);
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
    return nodes_.capacity() * sizeof(Node) + touched_.capacity() * sizeof(int32_t) +
           heads_.capacity() * sizeof(int32_t) + nonEmpty_.capacity() * sizeof(uint64_t) +
           place_.capacity() * sizeof(Place);
}

int32_t PathSearch::heuristic(int32_t d) const
{
    const Place place = place_[size_t(d)];
    const int32_t dc = std::abs(place.column - goalColumn_);
    const int32_t dr = std::abs(place.row - goalRow_);
    return kDiagonal * std::max(dc, dr) + std::min(dc, dr);
}

int32_t PathSearch::find(int32_t start, int32_t goal, std::vector<uint32_t>& out, float maximumDistance)
{
    out.clear();
    const int32_t maxCells = maximumCells(maximumDistance, grid_.cellSize());
    const int32_t limit = maxCells * kStraight;
    grid_.setSearchLimit(limit);
    touched_.clear();
    expanded_ = 0;
    goalColumn_ = place_[size_t(goal)].column;
    goalRow_ = place_[size_t(goal)].row;
    const float goalFloor = grid_.floorHeight(cells_[goal]);

    nodes_[size_t(start)] = Node{0, heuristic(start), -1, -1, kClosed};
    touched_.push_back(start);
    insert(start);
    int32_t best = -1, end = -1;
    while (openCount_ > 0) {
        const int32_t x = popLowest();
        ++expanded_;
        if (x == goal) {
            end = x;
            break;
        }
        const Node& node = nodes_[size_t(x)];
        if (best < 0)
            best = x;
        else if (node.f - node.g < nodes_[size_t(best)].f - nodes_[size_t(best)].g &&
                 std::fabs(grid_.floorHeight(cells_[x]) - goalFloor) < kSameFloor)
            best = x;
        if (maxCells > 0 && node.g > limit)
            break;
        expand(x);
    }
    clearOpen();
    if (end < 0)
        end = best;
    int32_t length = 0;
    for (int32_t n = end; n >= 0; n = nodes_[size_t(n)].parent)
        ++length;
    out.resize(size_t(length));
    for (int32_t n = end, i = length - 1; n >= 0; n = nodes_[size_t(n)].parent, --i)
        out[size_t(i)] = grid_.idOfDense(n);
    forgetTouched();
    return length;
}

int32_t PathSearch::open(int32_t d) const
{
    return d >= 0 && !(cells_[d].height & GridCell::kBlocked) ? d : -1;
}

// The diagonals are the links of the straight neighbours, read only once both straight
// cells are open (so the neighbour exists).
void PathSearch::expand(int32_t x)
{
    const GridLinks::Link& m = links_.of(x);
    const int32_t n = open(m.next), p = open(m.previous), l = open(m.left), r = open(m.right);
    int32_t nl = -1, nr = -1, pl = -1, pr = -1;
    if (n >= 0) {
        tryCell(x, n, kStraight);
        if (l >= 0 && (nl = open(links_.of(n).left)) >= 0)
            tryCell(x, nl, kDiagonal);
        if (r >= 0 && (nr = open(links_.of(n).right)) >= 0)
            tryCell(x, nr, kDiagonal);
    }
    if (p >= 0) {
        tryCell(x, p, kStraight);
        if (l >= 0 && (pl = open(links_.of(p).left)) >= 0)
            tryCell(x, pl, kDiagonal);
        if (r >= 0 && (pr = open(links_.of(p).right)) >= 0)
            tryCell(x, pr, kDiagonal);
    }
    // A diagonal reached both ways is tried once; in a layered grid the ways may differ.
    if (l >= 0) {
        tryCell(x, l, kStraight);
        int32_t c;
        if (n >= 0 && (c = open(links_.of(l).next)) >= 0 && c != nl)
            tryCell(x, c, kDiagonal);
        if (p >= 0 && (c = open(links_.of(l).previous)) >= 0 && c != pl)
            tryCell(x, c, kDiagonal);
    }
    if (r >= 0) {
        tryCell(x, r, kStraight);
        int32_t c;
        if (n >= 0 && (c = open(links_.of(r).next)) >= 0 && c != nr)
            tryCell(x, c, kDiagonal);
        if (p >= 0 && (c = open(links_.of(r).previous)) >= 0 && c != pr)
            tryCell(x, c, kDiagonal);
    }
}

// Inlined into expand: it runs for every neighbour of every expanded cell.
[[gnu::always_inline]] inline void PathSearch::tryCell(int32_t x, int32_t c, int32_t cost)
{
    const int32_t g = nodes_[size_t(x)].g + cost;
    Node& node = nodes_[size_t(c)];
    if (node.prev == kUnseen) {
        node = Node{g, g + heuristic(c), x, -1, kClosed};
        touched_.push_back(c);
        insert(c);
        return;
    }
    const int32_t f = g + (node.f - node.g); // a node's f - g is its heuristic
    if (node.f > f) {
        if (node.prev != kClosed)
            unlink(c);
        node.f = f;
        node.g = g;
        node.parent = x;
        insert(c);
    }
}

void PathSearch::insert(int32_t n)
{
    Node& node = nodes_[size_t(n)];
    coverInRing(node.f);
    const int32_t slot = node.f & ringMask_;
    int32_t& head = heads_[size_t(slot)];
    if (head < 0) {
        head = n;
        node.next = -1;
        node.prev = -1;
        nonEmpty_[size_t(slot) / 64] |= uint64_t(1) << (slot % 64);
    } else {
        // Among equal f a new node goes right after the first.
        Node& first = nodes_[size_t(head)];
        node.next = first.next;
        node.prev = head;
        if (first.next >= 0)
            nodes_[size_t(first.next)].prev = n;
        first.next = n;
    }
    ++openCount_;
}

void PathSearch::coverInRing(int32_t f)
{
    if (openCount_ == 0) {
        lowest_ = highest_ = f;
        return;
    }
    const int32_t low = std::min(lowest_, f), high = std::max(highest_, f);
    if (int64_t(high) - low > ringMask_)
        growRing(int64_t(high) - low);
    lowest_ = low;
    highest_ = high;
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

void PathSearch::unlink(int32_t n)
{
    Node& node = nodes_[size_t(n)];
    if (node.prev == -1) {
        const int32_t slot = node.f & ringMask_;
        heads_[size_t(slot)] = node.next;
        if (node.next >= 0)
            nodes_[size_t(node.next)].prev = -1;
        else
            nonEmpty_[size_t(slot) / 64] &= ~(uint64_t(1) << (slot % 64));
    } else {
        nodes_[size_t(node.prev)].next = node.next;
        if (node.next >= 0)
            nodes_[size_t(node.next)].prev = node.prev;
    }
    node.prev = kClosed;
    node.next = -1;
    --openCount_;
}

// The lowest non-empty bucket at or after lowest_, going round the ring once at most.
int32_t PathSearch::popLowest()
{
    const int32_t from = lowest_ & ringMask_;
    const size_t words = nonEmpty_.size();
    size_t word = size_t(from) / 64;
    uint64_t bits = nonEmpty_[word] & (~uint64_t(0) << (from % 64));
    while (bits == 0) {
        word = word + 1 < words ? word + 1 : 0;
        bits = nonEmpty_[word];
    }
    const int32_t slot = int32_t(word * 64 + size_t(std::countr_zero(bits)));
    lowest_ += (slot - from) & ringMask_;
    const int32_t n = heads_[size_t(slot)];
    unlink(n);
    return n;
}

void PathSearch::clearOpen()
{
    for (int32_t n : touched_)
        if (nodes_[size_t(n)].prev != kClosed)
            unlink(n);
}

void PathSearch::forgetTouched()
{
    for (int32_t n : touched_)
        nodes_[size_t(n)].prev = kUnseen;
}

} // namespace qm
