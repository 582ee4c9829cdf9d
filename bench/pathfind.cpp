// Route searches on walk grids, side by side: the engine's search and Boost's A* over a
// graph of the same moves (weights 10 and 11) with the grid's heuristic, in three of Boost's
// forms: full initialisation; astar_search_no_init resetting only the touched vertices; and
// Boost at its best, breadth_first_visit with the A* visitor over a heap whose index and
// storage are kept between queries (astar_search_no_init makes a fresh index map each query,
// zero-filled up to the highest vertex it touches).
// Inputs move between repeats: before each, the cells blocked for the last are freed and
// others blocked through the grid's setBlocked (Boost's graph is built again without them),
// and the queries are shuffled.
// Checks: the engine's routes and expansion counts equal the literal search's
// (tests/pathfind) on every query, limited or not, and it reaches the goal exactly when
// Boost does; in every timed run each of the engine's routes (its length, last and middle
// cell, weighted by its place in the run) sums as the literal search's on the same blocked
// cells and order, searched untimed; the three Boost forms find routes of equal costs.
// Goals: the engine at most half the kept-index form's time per query on every grid, no
// allocation in a search, and at most 32 bytes of search arrays per cell.
// Arguments: [repeats [grid...]] (default 7 and every grid); engineRun and BoostSearch's
// search forms stay out of line, one query each but engineRun, so a profiler's counts divide
// into a figure per query.
#include "LiteralPathSearch.h"
#include "core/math/Random.h"
#include "core/stream/MemoryStream.h"
#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"

#include "AllocationCounter.h"
#include "BenchReport.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int32_t>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct Query {
    uint32_t start, goal;
};

struct BenchGrid {
    std::string name;
    KzGridData grid;
    Graph graph;
    std::vector<int32_t> column, row;
    std::vector<Query> connected, across;
    std::vector<uint32_t> blocked; // cells blocked for the current repeat
    bool literalEqual = true;
    std::vector<Query> all; // connected then across
};

// The moves a search tries from a cell, in the order it tries them (straight 10, diagonal 11).
template <typename Visit>
void eachMove(const KzGridData& g, uint32_t x, Visit visit)
{
    const uint32_t n = g.neighbourNextRow(x), p = g.neighbourPreviousRow(x), l = g.neighbourLeft(x),
                   r = g.neighbourRight(x);
    uint32_t nl = 0, nr = 0, pl = 0, pr = 0, c;
    if (n) {
        visit(n, 10);
        if (l && (nl = g.neighbourLeft(n)))
            visit(nl, 11);
        if (r && (nr = g.neighbourRight(n)))
            visit(nr, 11);
    }
    if (p) {
        visit(p, 10);
        if (l && (pl = g.neighbourLeft(p)))
            visit(pl, 11);
        if (r && (pr = g.neighbourRight(p)))
            visit(pr, 11);
    }
    if (l) {
        visit(l, 10);
        if (n && (c = g.neighbourNextRow(l)) && c != nl)
            visit(c, 11);
        if (p && (c = g.neighbourPreviousRow(l)) && c != pl)
            visit(c, 11);
    }
    if (r) {
        visit(r, 10);
        if (n && (c = g.neighbourNextRow(r)) && c != nr)
            visit(c, 11);
        if (p && (c = g.neighbourPreviousRow(r)) && c != pr)
            visit(c, 11);
    }
}

GridLattice halfCells()
{
    GridLattice lattice;
    lattice.cellSize = 0.5f;
    lattice.heightScale = 8.0f;
    return lattice;
}

void randomHolesAndBlocks(GridBuilder& b, double holes, double blocked, bool (*keep)(int32_t, int32_t))
{
    for (int32_t r = 0; r < b.rows(); ++r)
        for (int32_t c = 0; c < b.columns(); ++c) {
            const double roll = randomUnit();
            if (keep && keep(r, c))
                continue;
            if (roll < holes)
                b.makeHole(r, c);
            else if (roll < holes + blocked)
                b.block(r, c);
        }
}

bool onWall(int32_t r, int32_t c)
{
    return r % 16 == 0 || c % 16 == 0;
}

GridBuilder openGrid()
{
    GridBuilder b(128, 128, halfCells());
    randomHolesAndBlocks(b, 0.15, 0.10, nullptr);
    return b;
}

GridBuilder roomsGrid()
{
    GridBuilder b(256, 256, halfCells());
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t c = 0; c < 256; ++c)
            if (onWall(r, c))
                b.makeHole(r, c);
    // One door in every wall between two rooms.
    for (int32_t w = 16; w < 256; w += 16)
        for (int32_t room = 0; room < 16; ++room) {
            const int32_t along = room * 16 + 1 + int32_t(randomUnit() * 14.999);
            b.setGround(w, along, 0.0f);
            b.setGround(along, w, 0.0f);
        }
    randomHolesAndBlocks(b, 0.07, 0.03, onWall);
    return b;
}

GridBuilder galleryGrid()
{
    GridBuilder b(64, 64, halfCells());
    for (int32_t r = 16; r < 48; ++r)
        for (int32_t c = 8; c < 56; ++c)
            b.addFloor(r, c, 3.0f);
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t c = 30; c < 34; ++c) {
            b.setGround(10 + k, c, 0.5f * float(k));
            b.setGround(53 - k, c, 0.5f * float(k));
        }
    randomHolesAndBlocks(b, 0.05, 0.05, nullptr);
    return b;
}

// Boost's graph of the grid's moves between the cells not blocked now.
void buildGraph(BenchGrid& b)
{
    const int32_t n = b.grid.cellCount();
    b.graph = Graph(size_t(n));
    for (int32_t d = 0; d < n; ++d)
        eachMove(b.grid, b.grid.idOfDense(d), [&](uint32_t to, int32_t cost) {
            boost::add_edge(Vertex(d), Vertex(b.grid.denseIndex(to)), cost, b.graph);
        });
}

// Components over the moves, then 1,000 connected pairs and 100 across components.
void drawQueries(BenchGrid& b)
{
    const int32_t n = b.grid.cellCount();
    std::vector<int32_t> component(size_t(n), -1), stack;
    int32_t components = 0;
    for (int32_t s = 0; s < n; ++s) {
        if (component[size_t(s)] >= 0 || b.grid.denseCell(s).blocked())
            continue;
        component[size_t(s)] = components;
        stack.push_back(s);
        while (!stack.empty()) {
            const int32_t x = stack.back();
            stack.pop_back();
            for (auto [e, end] = boost::out_edges(Vertex(x), b.graph); e != end; ++e) {
                const int32_t t = int32_t(boost::target(*e, b.graph));
                if (component[size_t(t)] < 0) {
                    component[size_t(t)] = components;
                    stack.push_back(t);
                }
            }
        }
        ++components;
    }
    const auto anyCell = [&] { return int32_t(randomUnit() * double(n - 1)); };
    while (b.connected.size() < 1000 || b.across.size() < 100) {
        const int32_t s = anyCell(), g = anyCell();
        if (s == g || component[size_t(s)] < 0 || component[size_t(g)] < 0)
            continue;
        const bool same = component[size_t(s)] == component[size_t(g)];
        std::vector<Query>& list = same ? b.connected : b.across;
        if (list.size() < (same ? 1000u : 100u))
            list.push_back({b.grid.idOfDense(s), b.grid.idOfDense(g)});
    }
}

std::unique_ptr<BenchGrid> makeGrid(const std::string& name, const GridBuilder& builder)
{
    auto b = std::make_unique<BenchGrid>();
    b->name = name;
    KzGridData built;
    builder.build(built);
    MemoryStream file;
    built.writeFile(file);
    file.setPosition(0);
    b->grid.readFile(file);
    const int32_t n = b->grid.cellCount();
    for (int32_t d = 0; d < n; ++d) {
        b->column.push_back(b->grid.denseCell(d).column);
        b->row.push_back(b->grid.links().row(d));
    }
    buildGraph(*b);
    drawQueries(*b);
    b->all = b->connected;
    b->all.insert(b->all.end(), b->across.begin(), b->across.end());
    return b;
}

std::vector<std::unique_ptr<BenchGrid>>& grids()
{
    static std::vector<std::unique_ptr<BenchGrid>> all = [] {
        std::vector<std::unique_ptr<BenchGrid>> out;
        seedRandom(4357);
        out.push_back(makeGrid("open128", openGrid()));
        out.push_back(makeGrid("rooms256", roomsGrid()));
        out.push_back(makeGrid("gallery64", galleryGrid()));
        return out;
    }();
    return all;
}

int32_t routeCost(const KzGridData& g, const std::vector<uint32_t>& route)
{
    int32_t cost = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        const GridCell& a = *g.cell(route[i - 1]);
        const GridCell& b = *g.cell(route[i]);
        cost += a.column != b.column && cellIdRow(route[i - 1]) != cellIdRow(route[i]) ? 11 : 10;
    }
    return cost;
}

// A route's length, last and middle cell, summed over a run's queries: a run that skipped
// searches or cut routes short sums otherwise.
int64_t routeSum(const std::vector<uint32_t>& route)
{
    return route.empty() ? 0 : int64_t(route.size()) + 3 * int64_t(route.back()) + 7 * int64_t(route[route.size() / 2]);
}

// The engine's routes equal the literal search's, limited or not, expansions included.
void checkAgainstLiteral(BenchGrid& b)
{
    test::LiteralPathSearch literal;
    std::vector<uint32_t> mine, theirs;
    size_t differing = 0;
    for (float maximum : {0.0f, 50.0f})
        for (const Query& q : b.all) {
            b.grid.findPath(q.start, q.goal, mine, maximum);
            const int32_t expanded = b.grid.lastExpanded();
            literal.find(b.grid, q.start, q.goal, theirs, maximum);
            differing += mine != theirs || expanded != literal.expanded();
        }
    b.literalEqual = bench::check(differing == 0, b.name + ": " + std::to_string(differing) +
                                                      " of the engine's searches differ from the literal one");
}

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
    Vertex goal;
    std::vector<Vertex>* touched;
    void discover_vertex(Vertex v, const Graph&) const { touched->push_back(v); }
    void examine_vertex(Vertex v, const Graph&) const
    {
        if (v == goal)
            throw FoundGoal{};
    }
};

struct GridHeuristic : boost::astar_heuristic<Graph, int32_t> {
    const std::vector<int32_t>* column;
    const std::vector<int32_t>* row;
    int32_t goalColumn, goalRow;
    int32_t operator()(Vertex v) const
    {
        const int32_t dc = std::abs((*column)[v] - goalColumn), dr = std::abs((*row)[v] - goalRow);
        return 11 * std::max(dc, dr) + std::min(dc, dr);
    }
};

// The heap's storage, kept between queries: each search's heap starts on it emptied.
class KeptHeapStorage {
public:
    using value_type = Vertex;
    using size_type = size_t;
    explicit KeptHeapStorage(std::vector<Vertex>* kept) : kept_(kept) {}
    size_t size() const { return kept_->size(); }
    bool empty() const { return kept_->empty(); }
    void push_back(Vertex v) { kept_->push_back(v); }
    void pop_back() { kept_->pop_back(); }
    Vertex& back() { return kept_->back(); }
    Vertex& operator[](size_t i) { return (*kept_)[i]; }
    const Vertex& operator[](size_t i) const { return (*kept_)[i]; }

private:
    std::vector<Vertex>* kept_;
};

using CostMap = int32_t*;
using IndexInHeap = boost::iterator_property_map<size_t*, boost::property_map<Graph, boost::vertex_index_t>::type>;
using KeptQueue = boost::d_ary_heap_indirect<Vertex, 4, IndexInHeap, CostMap, std::less<int32_t>, KeptHeapStorage>;

// Boost's A* with the grid's heuristic; its maps allocated once. Full: astar_search;
// FromTouched: astar_search_no_init with a reset of the vertices the previous search
// touched; KeptIndex: that reset, and astar_search_no_init's own body (breadth_first_visit
// with the A* visitor) over a heap index and storage kept between queries.
class BoostSearch {
public:
    enum Form { Full, FromTouched, KeptIndex };
    BoostSearch(BenchGrid& b, Form form)
        : b_(b), form_(form), n_(boost::num_vertices(b.graph)), predecessor_(n_), distance_(n_, INT32_MAX),
          cost_(n_, INT32_MAX), color_(n_, boost::white_color), indexInHeap_(n_, size_t(-1))
    {
        touched_.reserve(n_);
        heap_.reserve(n_);
    }
    // The route's cost, or INT32_MAX when the goal cannot be reached.
    int32_t find(const Query& q)
    {
        const Vertex s = Vertex(b_.grid.denseIndex(q.start)), g = Vertex(b_.grid.denseIndex(q.goal));
        GridHeuristic h;
        h.column = &b_.column;
        h.row = &b_.row;
        h.goalColumn = b_.column[g];
        h.goalRow = b_.row[g];
        GoalVisitor visitor;
        visitor.goal = g;
        visitor.touched = &touched_;
        if (form_ == KeptIndex)
            searchKeptIndex(s, h, visitor);
        else if (form_ == FromTouched)
            searchFromTouched(s, h, visitor);
        else
            searchFull(s, h, visitor);
        return distance_[g];
    }

private:
    [[gnu::noinline]] void searchFull(Vertex s, const GridHeuristic& h, GoalVisitor& visitor)
    {
        try {
            boost::astar_search(b_.graph, s, h,
                                boost::visitor(visitor)
                                    .predecessor_map(predecessor_.data())
                                    .distance_map(distance_.data())
                                    .rank_map(cost_.data())
                                    .color_map(color_.data()));
        } catch (const FoundGoal&) {
        }
        touched_.clear();
    }

    // The vertices the previous search touched back to their start values; the start set.
    void resetTouched(Vertex s, const GridHeuristic& h)
    {
        for (Vertex v : touched_) {
            distance_[v] = cost_[v] = INT32_MAX;
            color_[v] = boost::white_color;
            predecessor_[v] = v;
        }
        touched_.clear();
        distance_[s] = 0;
        cost_[s] = h(s);
        predecessor_[s] = s;
        touched_.push_back(s);
    }

    [[gnu::noinline]] void searchKeptIndex(Vertex s, const GridHeuristic& h, GoalVisitor& visitor)
    {
        resetTouched(s, h);
        heap_.clear();
        KeptQueue queue(cost_.data(), IndexInHeap(indexInHeap_.data(), boost::get(boost::vertex_index, b_.graph)),
                        std::less<int32_t>(), KeptHeapStorage(&heap_));
        using Color = boost::default_color_type*;
        boost::detail::astar_bfs_visitor<GridHeuristic, GoalVisitor, KeptQueue, Vertex*, CostMap, int32_t*,
                                         boost::property_map<Graph, boost::edge_weight_t>::type, Color,
                                         std::plus<int32_t>, std::less<int32_t>>
            bfs(h, visitor, queue, predecessor_.data(), cost_.data(), distance_.data(),
                boost::get(boost::edge_weight, b_.graph), color_.data(), std::plus<int32_t>(), std::less<int32_t>(), 0);
        try {
            boost::breadth_first_visit(b_.graph, s, queue, bfs, color_.data());
        } catch (const FoundGoal&) {
        }
    }

    [[gnu::noinline]] void searchFromTouched(Vertex s, const GridHeuristic& h, GoalVisitor& visitor)
    {
        resetTouched(s, h);
        try {
            boost::astar_search_no_init(b_.graph, s, h, visitor, predecessor_.data(), cost_.data(),
                                        distance_.data(), boost::get(boost::edge_weight, b_.graph), color_.data(),
                                        boost::get(boost::vertex_index, b_.graph), std::less<int32_t>(),
                                        std::plus<int32_t>(), INT32_MAX, 0);
        } catch (const FoundGoal&) {
        }
    }

    BenchGrid& b_;
    Form form_;
    size_t n_;
    std::vector<Vertex> predecessor_;
    std::vector<int32_t> distance_, cost_;
    std::vector<boost::default_color_type> color_;
    std::vector<Vertex> touched_;
    std::vector<size_t> indexInHeap_;
    std::vector<Vertex> heap_;
};

// A route to the goal exactly when Boost reaches it. The heuristic overestimates, so ties
// broken otherwise may end on routes of other costs: those are counted, not failed.
void checkAgainstBoost(BenchGrid& b)
{
    BoostSearch boost(b, BoostSearch::KeptIndex);
    std::vector<uint32_t> route;
    size_t unreached = 0, otherCost = 0, reachable = 0;
    for (const Query& q : b.all) {
        b.grid.findPath(q.start, q.goal, route, 0.0f);
        const bool reached = !route.empty() && route.back() == q.goal;
        const int32_t theirs = boost.find(q);
        reachable += theirs != INT32_MAX;
        unreached += reached != (theirs != INT32_MAX);
        otherCost += reached && theirs != INT32_MAX && routeCost(b.grid, route) != theirs;
    }
    std::printf("%s: %zu of %zu reachable routes cost otherwise than Boost's\n", b.name.c_str(), otherCost, reachable);
    bench::check(unreached == 0, b.name + ": " + std::to_string(unreached) +
                                     " queries reach the goal on one side only");
}

// Sums of routes and route costs make both sides' work visible to the compiler and to the check;
// each route weighted by its place in the run, so that a route given to another query counts.
[[gnu::noinline]] int64_t engineRun(BenchGrid& b, std::vector<uint32_t>& route)
{
    int64_t total = 0, place = 1;
    for (const Query& q : b.all) {
        b.grid.findPath(q.start, q.goal, route, 0.0f);
        total += place * routeSum(route);
        place += 2;
    }
    return total;
}

// The literal search's sum of the run, as engineRun adds it, on the grid as it is now.
int64_t literalRun(BenchGrid& b)
{
    test::LiteralPathSearch literal;
    std::vector<uint32_t> route;
    int64_t total = 0, place = 1;
    for (const Query& q : b.all) {
        literal.find(b.grid, q.start, q.goal, route, 0.0f);
        total += place * routeSum(route);
        place += 2;
    }
    return total;
}

// The next repeat's inputs: the cells blocked for the last freed and about 2% of the others,
// no query's start or goal, blocked through the grid; Boost's graph built again; the queries
// shuffled.
void moveInputs(BenchGrid& b)
{
    b.grid.setBlocked(false, b.blocked);
    b.blocked.clear();
    std::vector<uint8_t> endpoint(size_t(b.grid.cellCount()), 0);
    for (const Query& q : b.all)
        endpoint[size_t(b.grid.denseIndex(q.start))] = endpoint[size_t(b.grid.denseIndex(q.goal))] = 1;
    for (int32_t d = 0; d < b.grid.cellCount(); ++d)
        if (!endpoint[size_t(d)] && !b.grid.denseCell(d).blocked() && randomUnit() < 0.02)
            b.blocked.push_back(b.grid.idOfDense(d));
    b.grid.setBlocked(true, b.blocked);
    buildGraph(b);
    for (size_t i = b.all.size(); i > 1; --i)
        std::swap(b.all[i - 1], b.all[std::min(size_t(randomUnit() * double(i)), i - 1)]);
}

int64_t boostRun(BenchGrid& b, BoostSearch& search)
{
    int64_t total = 0;
    for (const Query& q : b.all) {
        const int32_t cost = search.find(q);
        total += cost == INT32_MAX ? 0 : cost;
    }
    return total;
}

void timeGrid(BenchGrid& b, int repeats)
{
    std::vector<uint32_t> route;
    route.reserve(size_t(b.grid.cellCount()));
    BoostSearch full(b, BoostSearch::Full), fromTouched(b, BoostSearch::FromTouched), kept(b, BoostSearch::KeptIndex);
    engineRun(b, route); // sizes the search's arrays
    seedRandom(977);
    std::vector<double> engine, boostFull, boostTouched, boostKept, ratios;
    uint64_t allocations = 0;
    int64_t engineSum = 0, fullSum = 0, touchedSum = 0, keptSum = 0;
    int otherRoutes = 0, otherCosts = 0;
    const double queries = double(b.all.size());
    for (int r = 0; r < repeats; ++r) {
        moveInputs(b);
        const int64_t literalSum = literalRun(b);
        const uint64_t before = test::allocationCount();
        const double e = bench::secondsOf([&] { engineSum = engineRun(b, route); }) / queries;
        allocations += test::allocationCount() - before;
        const double f = bench::secondsOf([&] { fullSum = boostRun(b, full); }) / queries;
        const double t = bench::secondsOf([&] { touchedSum = boostRun(b, fromTouched); }) / queries;
        const double k = bench::secondsOf([&] { keptSum = boostRun(b, kept); }) / queries;
        otherRoutes += engineSum != literalSum;
        otherCosts += fullSum != touchedSum || fullSum != keptSum;
        engine.push_back(e);
        boostFull.push_back(f);
        boostTouched.push_back(t);
        boostKept.push_back(k);
        ratios.push_back(e / k);
    }
    b.grid.setBlocked(false, b.blocked);
    b.blocked.clear();
    buildGraph(b);
    if (!bench::check(otherRoutes == 0, b.name + ": " + std::to_string(otherRoutes) + " of " + std::to_string(repeats) +
                                            " timed runs of the engine found other routes than the literal search") ||
        !bench::check(otherCosts == 0, b.name + ": in " + std::to_string(otherCosts) +
                                           " timed runs Boost's three forms found routes of other costs"))
        return;
    std::printf("%s: %zu queries; per query: engine %s us, Boost %s us, Boost without init %s us, Boost with its "
                "index kept %s us\n",
                b.name.c_str(), b.all.size(), bench::formatSpread(bench::spreadOf(engine), "%.2f", 1e6).c_str(),
                bench::formatSpread(bench::spreadOf(boostFull), "%.2f", 1e6).c_str(),
                bench::formatSpread(bench::spreadOf(boostTouched), "%.2f", 1e6).c_str(),
                bench::formatSpread(bench::spreadOf(boostKept), "%.2f", 1e6).c_str());
    const bench::Spread ratio = bench::spreadOf(ratios);
    bench::printGoal("pathfind " + b.name, bench::formatSpread(ratio, "%.2fx") + " Boost with its index kept",
                     "<= 0.50x Boost with its index kept", ratio.median <= 0.5);
    const double perSearch = double(allocations) / (queries * repeats);
    bench::printGoal("pathfind " + b.name + " allocations", std::to_string(perSearch) + " per query", "0 per query",
                     allocations == 0);
    const double bytesPerCell = double(b.grid.searchMemoryBytes()) / double(b.grid.cellCount());
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.1f B per cell", bytesPerCell);
    bench::printGoal("pathfind " + b.name + " search memory", figure, "<= 32 B per cell", bytesPerCell <= 32.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto chosen = [&](const BenchGrid& grid) {
        return argc <= 2 || std::find(argv + 2, argv + argc, grid.name) != argv + argc;
    };
    for (const auto& grid : grids())
        if (chosen(*grid)) {
            checkAgainstLiteral(*grid);
            checkAgainstBoost(*grid);
        }
    if (bench::exitCode() == 0)
        for (const auto& grid : grids())
            if (chosen(*grid))
                timeGrid(*grid, repeats);
    return bench::exitCode();
}
