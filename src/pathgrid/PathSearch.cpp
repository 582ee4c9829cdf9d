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

PathSearch::PathSearch(KzGridData& grid) : grid_(grid)
{
    const int32_t count = grid.cellCount();
    cells_ = count > 0 ? &grid.denseCell(0) : nullptr;
    buildMoves();
    nodes_.assign(size_t(count), Node{0, 0, -1, -1, kClosed, 0});
    touched_.reserve(size_t(count));
    place_.resize(size_t(count));
    floor_.resize(size_t(count));
    int32_t columnLow = 0, columnHigh = 0;
    for (int32_t d = 0; d < count; ++d) {
        const GridCell& cell = grid.denseCell(d);
        place_[size_t(d)] = Place{cell.column, int16_t(grid.links().row(d))};
        floor_[size_t(d)] = grid.floorHeight(cell);
        columnLow = d == 0 ? cell.column : std::min<int32_t>(columnLow, cell.column);
        columnHigh = d == 0 ? cell.column : std::max<int32_t>(columnHigh, cell.column);
    }
    // g stays below 11 per node of an acyclic parent chain; h below 12 per lattice span.
    const int64_t span = std::max<int64_t>(columnHigh - columnLow, grid.rowCount());
    const int64_t highestF = int64_t(kDiagonal) * (count + 1) + 12 * (span + 1);
    heads_.assign(size_t(highestF + 1), -1);
    nonEmpty_.assign(heads_.size() / 64 + 1, 0);
}

void PathSearch::buildMoves()
{
    const GridLinks& links = grid_.links();
    const auto step = [&](int32_t d, int32_t GridLinks::Link::*link) { return d < 0 ? -1 : links.of(d).*link; };
    moves_.resize(size_t(grid_.cellCount()));
    for (int32_t d = 0; d < grid_.cellCount(); ++d) {
        const GridLinks::Link& a = links.of(d);
        moves_[size_t(d)] = Moves{a.next, a.previous, a.left, a.right,
            step(a.next, &GridLinks::Link::left), step(a.next, &GridLinks::Link::right),
            step(a.previous, &GridLinks::Link::left), step(a.previous, &GridLinks::Link::right),
            step(a.left, &GridLinks::Link::next), step(a.left, &GridLinks::Link::previous),
            step(a.right, &GridLinks::Link::next), step(a.right, &GridLinks::Link::previous)};
    }
}

size_t PathSearch::memoryBytes() const
{
    return nodes_.capacity() * sizeof(Node) + touched_.capacity() * sizeof(int32_t) +
           heads_.capacity() * sizeof(int32_t) + nonEmpty_.capacity() * sizeof(uint64_t) +
           place_.capacity() * sizeof(Place) + floor_.capacity() * sizeof(float) + moves_.capacity() * sizeof(Moves);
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
    if (++stamp_ == 0) { // wrapped: no node may look current
        for (Node& n : nodes_)
            n.stamp = 0;
        stamp_ = 1;
    }
    touched_.clear();
    expanded_ = 0;
    goalColumn_ = place_[size_t(goal)].column;
    goalRow_ = place_[size_t(goal)].row;
    const float goalFloor = floor_[size_t(goal)];

    nodes_[size_t(start)] = Node{0, heuristic(start), -1, -1, kClosed, stamp_};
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
                 std::fabs(floor_[size_t(x)] - goalFloor) < kSameFloor)
            best = x;
        if (maxCells > 0 && node.g > limit)
            break;
        expand(x);
    }
    clearOpen();
    if (end < 0)
        end = best;
    if (end < 0)
        return 0;
    int32_t length = 0;
    for (int32_t n = end; n >= 0; n = nodes_[size_t(n)].parent)
        ++length;
    out.resize(size_t(length));
    for (int32_t n = end, i = length - 1; n >= 0; n = nodes_[size_t(n)].parent, --i)
        out[size_t(i)] = grid_.idOfDense(n);
    return length;
}

int32_t PathSearch::open(int32_t d) const
{
    return d >= 0 && !(cells_[d].height & GridCell::kBlocked) ? d : -1;
}

void PathSearch::expand(int32_t x)
{
    const Moves& m = moves_[size_t(x)];
    const int32_t n = open(m.next), p = open(m.previous), l = open(m.left), r = open(m.right);
    int32_t nl = -1, nr = -1, pl = -1, pr = -1;
    if (n >= 0) {
        tryCell(x, n, kStraight);
        if (l >= 0 && (nl = open(m.nextLeft)) >= 0)
            tryCell(x, nl, kDiagonal);
        if (r >= 0 && (nr = open(m.nextRight)) >= 0)
            tryCell(x, nr, kDiagonal);
    }
    if (p >= 0) {
        tryCell(x, p, kStraight);
        if (l >= 0 && (pl = open(m.previousLeft)) >= 0)
            tryCell(x, pl, kDiagonal);
        if (r >= 0 && (pr = open(m.previousRight)) >= 0)
            tryCell(x, pr, kDiagonal);
    }
    // A diagonal reached both ways is tried once; in a layered grid the ways may differ.
    if (l >= 0) {
        tryCell(x, l, kStraight);
        int32_t c;
        if (n >= 0 && (c = open(m.leftNext)) >= 0 && c != nl)
            tryCell(x, c, kDiagonal);
        if (p >= 0 && (c = open(m.leftPrevious)) >= 0 && c != pl)
            tryCell(x, c, kDiagonal);
    }
    if (r >= 0) {
        tryCell(x, r, kStraight);
        int32_t c;
        if (n >= 0 && (c = open(m.rightNext)) >= 0 && c != nr)
            tryCell(x, c, kDiagonal);
        if (p >= 0 && (c = open(m.rightPrevious)) >= 0 && c != pr)
            tryCell(x, c, kDiagonal);
    }
}

void PathSearch::tryCell(int32_t x, int32_t c, int32_t cost)
{
    const int32_t g = nodes_[size_t(x)].g + cost;
    Node& node = nodes_[size_t(c)];
    if (node.stamp != stamp_) {
        node = Node{g, g + heuristic(c), x, -1, kClosed, stamp_};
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
    int32_t& head = heads_[size_t(node.f)];
    if (head < 0) {
        head = n;
        node.next = -1;
        node.prev = -1;
        nonEmpty_[size_t(node.f) / 64] |= uint64_t(1) << (node.f % 64);
        lowest_ = openCount_ == 0 ? node.f : std::min(lowest_, node.f);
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

void PathSearch::unlink(int32_t n)
{
    Node& node = nodes_[size_t(n)];
    if (node.prev == -1) {
        heads_[size_t(node.f)] = node.next;
        if (node.next >= 0)
            nodes_[size_t(node.next)].prev = -1;
        else
            nonEmpty_[size_t(node.f) / 64] &= ~(uint64_t(1) << (node.f % 64));
    } else {
        nodes_[size_t(node.prev)].next = node.next;
        if (node.next >= 0)
            nodes_[size_t(node.next)].prev = node.prev;
    }
    node.prev = kClosed;
    node.next = -1;
    --openCount_;
}

int32_t PathSearch::popLowest()
{
    size_t word = size_t(lowest_) / 64;
    uint64_t bits = nonEmpty_[word] & (~uint64_t(0) << (lowest_ % 64));
    while (bits == 0)
        bits = nonEmpty_[++word];
    lowest_ = int32_t(word * 64 + size_t(std::countr_zero(bits)));
    const int32_t n = heads_[size_t(lowest_)];
    unlink(n);
    return n;
}

void PathSearch::clearOpen()
{
    for (int32_t n : touched_)
        if (nodes_[size_t(n)].prev != kClosed)
            unlink(n);
}

} // namespace qm
