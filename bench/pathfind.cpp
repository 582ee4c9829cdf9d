// Route searches on walk grids, side by side: the literal search (tests/pathfind), the
// engine's search, and Boost's A* over a graph of the same moves (weights 10 and 11)
// with the grid's heuristic and with the admissible 10 x max + min for the optimal cost.
// Goal: the engine's search at most half Boost's time per query (same heuristic) on every
// grid, no allocation after the first search, and routes equal to the literal search's
// on every query; the program fails otherwise. Build in Release to read the times.
#include "LiteralPathSearch.h"
#include "core/math/Random.h"
#include "core/stream/MemoryStream.h"
#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<uint64_t> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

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
    bool literalEqual = true;
    double goalShare50 = 0; // queries of the limited search that reach the goal
};

bool failed = false;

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
    b->graph = Graph(size_t(n));
    for (int32_t d = 0; d < n; ++d) {
        b->column.push_back(b->grid.denseCell(d).column);
        b->row.push_back(b->grid.links().row(d));
        eachMove(b->grid, b->grid.idOfDense(d), [&](uint32_t to, int32_t cost) {
            boost::add_edge(Vertex(d), Vertex(b->grid.denseIndex(to)), cost, b->graph);
        });
    }
    drawQueries(*b);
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

// The engine's routes equal the literal search's, limited or not, expansions included.
void checkAgainstLiteral(BenchGrid& b)
{
    test::LiteralPathSearch literal;
    std::vector<uint32_t> mine, theirs;
    int32_t reached = 0;
    for (float maximum : {0.0f, 50.0f})
        for (const std::vector<Query>* list : {&b.connected, &b.across})
            for (const Query& q : *list) {
                b.grid.findPath(q.start, q.goal, mine, maximum);
                const int32_t expanded = b.grid.lastExpanded();
                literal.find(b.grid, q.start, q.goal, theirs, maximum);
                if (mine != theirs || expanded != literal.expanded())
                    b.literalEqual = false;
                if (maximum > 0 && list == &b.connected)
                    reached += !mine.empty() && mine.back() == q.goal;
            }
    b.goalShare50 = double(reached) / double(b.connected.size());
    if (!b.literalEqual) {
        std::printf("%s: the engine's search differs from the literal one\n", b.name.c_str());
        failed = true;
    }
}

struct Timing {
    // Room for every query of the run, so that timing allocates nothing while it runs.
    explicit Timing(size_t queries) { micros.reserve(queries); }
    std::vector<double> micros;
    void add(std::chrono::steady_clock::duration d) { micros.push_back(std::chrono::duration<double, std::micro>(d).count()); }
    void report(benchmark::State& state)
    {
        if (micros.empty())
            return;
        std::sort(micros.begin(), micros.end());
        double sum = 0;
        for (double m : micros)
            sum += m;
        const double mean = sum / double(micros.size());
        state.counters["us_mean"] = mean;
        state.counters["us_median"] = micros[micros.size() / 2];
        state.counters["us_p99"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
};

const std::vector<Query>& queriesOf(BenchGrid& b, int64_t set)
{
    return set == 0 ? b.connected : b.across;
}


void engineSearch(benchmark::State& state)
{
    BenchGrid& b = *grids()[size_t(state.range(0))];
    const float maximum = state.range(2) ? 50.0f : 0.0f;
    static bool checked[3] = {};
    if (!checked[state.range(0)]) {
        checkAgainstLiteral(b);
        checked[state.range(0)] = true;
    }
    if (!b.literalEqual)
        state.SkipWithError("routes differ from the literal search");
    std::vector<uint32_t> route;
    route.reserve(size_t(b.grid.cellCount()));
    const auto& queries = queriesOf(b, state.range(1));
    b.grid.findPath(queries[0].start, queries[0].goal, route, maximum); // sizes the arrays
    Timing timing(queries.size() * size_t(state.max_iterations));
    uint64_t expanded = 0, searches = 0;
    const uint64_t before = allocations.load();
    for (auto _ : state)
        for (const Query& q : queries) {
            const auto t0 = std::chrono::steady_clock::now();
            b.grid.findPath(q.start, q.goal, route, maximum);
            timing.add(std::chrono::steady_clock::now() - t0);
            expanded += uint64_t(b.grid.lastExpanded());
            ++searches;
        }
    const double perSearch = double(allocations.load() - before) / double(std::max<uint64_t>(searches, 1));
    state.counters["allocs_per_search"] = perSearch;
    state.counters["expanded"] = double(expanded) / double(std::max<uint64_t>(searches, 1));
    state.counters["grid_bytes"] = double(b.grid.memoryBytes());
    if (maximum > 0)
        state.counters["goal_share"] = b.goalShare50;
    if (perSearch > 0) {
        failed = true;
        state.SkipWithError("the search allocated");
    }
    timing.report(state);
}

void literalSearch(benchmark::State& state)
{
    BenchGrid& b = *grids()[size_t(state.range(0))];
    test::LiteralPathSearch literal;
    std::vector<uint32_t> route;
    Timing timing(queriesOf(b, state.range(1)).size() * size_t(state.max_iterations));
    for (auto _ : state)
        for (const Query& q : queriesOf(b, state.range(1))) {
            const auto t0 = std::chrono::steady_clock::now();
            literal.find(b.grid, q.start, q.goal, route, 0.0f);
            timing.add(std::chrono::steady_clock::now() - t0);
        }
    timing.report(state);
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
    int32_t goalColumn, goalRow, straight;
    int32_t operator()(Vertex v) const
    {
        const int32_t dc = std::abs((*column)[v] - goalColumn), dr = std::abs((*row)[v] - goalRow);
        return straight * std::max(dc, dr) + std::min(dc, dr);
    }
};

// Boost's A*: maps allocated once; range(2) 0 the grid's heuristic, 1 the admissible one;
// range(3) 1 resets only the touched vertices (astar_search_no_init).
void boostSearch(benchmark::State& state)
{
    BenchGrid& b = *grids()[size_t(state.range(0))];
    const size_t n = boost::num_vertices(b.graph);
    const int32_t straight = state.range(2) ? 10 : 11;
    const bool noInit = state.range(3) != 0;
    std::vector<Vertex> predecessor(n);
    std::vector<int32_t> distance(n, INT32_MAX), cost(n, INT32_MAX);
    std::vector<boost::default_color_type> color(n, boost::white_color);
    std::vector<Vertex> touched;
    touched.reserve(n);
    const auto index = boost::get(boost::vertex_index, b.graph);
    Timing timing(queriesOf(b, state.range(1)).size() * size_t(state.max_iterations));
    uint64_t equalCost = 0, optimal = 0, compared = 0;
    double ratioSum = 0, worst = 1;
    test::LiteralPathSearch literal;
    std::vector<uint32_t> route;
    for (auto _ : state)
        for (const Query& q : queriesOf(b, state.range(1))) {
            const Vertex s = Vertex(b.grid.denseIndex(q.start)), g = Vertex(b.grid.denseIndex(q.goal));
            GridHeuristic h;
            h.column = &b.column;
            h.row = &b.row;
            h.goalColumn = b.column[g];
            h.goalRow = b.row[g];
            h.straight = straight;
            GoalVisitor visitor;
            visitor.goal = g;
            visitor.touched = &touched;
            const auto t0 = std::chrono::steady_clock::now();
            try {
                if (noInit) {
                    for (Vertex v : touched) {
                        distance[v] = cost[v] = INT32_MAX;
                        color[v] = boost::white_color;
                        predecessor[v] = v;
                    }
                    touched.clear();
                    distance[s] = 0;
                    cost[s] = h(s);
                    predecessor[s] = s;
                    touched.push_back(s);
                    boost::astar_search_no_init(b.graph, s, h, visitor, predecessor.data(), cost.data(),
                                                distance.data(), boost::get(boost::edge_weight, b.graph),
                                                color.data(), index, std::less<int32_t>(), std::plus<int32_t>(),
                                                INT32_MAX, 0);
                } else {
                    boost::astar_search(b.graph, s, h,
                                        boost::visitor(visitor)
                                            .predecessor_map(predecessor.data())
                                            .distance_map(distance.data())
                                            .rank_map(cost.data())
                                            .color_map(color.data()));
                    touched.clear();
                }
            } catch (const FoundGoal&) {
            }
            timing.add(std::chrono::steady_clock::now() - t0);
            if (state.range(1) == 0 && distance[g] != INT32_MAX) {
                const int32_t mine = routeCost(b.grid, (b.grid.findPath(q.start, q.goal, route, 0.0f), route));
                ++compared;
                equalCost += mine == distance[g];
                optimal += mine == distance[g];
                const double ratio = double(mine) / double(std::max(distance[g], 1));
                ratioSum += ratio;
                worst = std::max(worst, ratio);
            }
        }
    if (compared > 0) {
        if (straight == 11)
            state.counters["cost_equal_share"] = double(equalCost) / double(compared);
        else {
            state.counters["optimal_share"] = double(optimal) / double(compared);
            state.counters["ratio_mean"] = ratioSum / double(compared);
            state.counters["ratio_worst"] = worst;
        }
    }
    timing.report(state);
}

void gridArguments(benchmark::internal::Benchmark* b, std::vector<int64_t> extra)
{
    for (int64_t grid = 0; grid < 3; ++grid)
        for (int64_t set = 0; set < 2; ++set) {
            std::vector<int64_t> args{grid, set};
            args.insert(args.end(), extra.begin(), extra.end());
            b->Args(args);
        }
}

} // namespace

BENCHMARK(literalSearch)->Apply([](auto* b) { gridArguments(b, {}); })->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(engineSearch)->Apply([](auto* b) { gridArguments(b, {0}); gridArguments(b, {1}); })->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(boostSearch)->Apply([](auto* b) {
    gridArguments(b, {0, 0});
    gridArguments(b, {0, 1});
    gridArguments(b, {1, 0});
})->Iterations(5)->Unit(benchmark::kMillisecond);

// Keeps each run's CPU time per iteration (one pass over a query set): under a loaded
// machine it is steadier than the wall time per query.
class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> cpu;
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (size_t g = 0; g < grids().size(); ++g)
        for (int set = 0; set < 2; ++set) {
            const std::string tail = "/" + std::to_string(g) + "/" + std::to_string(set) + "/0";
            const std::string engine = "engineSearch" + tail + "/iterations:5";
            const std::string boost = "boostSearch" + tail + "/0/iterations:5";
            if (!reporter.cpu.count(engine) || !reporter.cpu.count(boost))
                continue;
            const double ratio = reporter.cpu[engine] / reporter.cpu[boost];
            std::printf("%s/%s: engine / Boost (same heuristic) %.2fx CPU time per query (goal: at most 0.50x)\n",
                        grids()[g]->name.c_str(), set == 0 ? "connected" : "across", ratio);
            failed = failed || ratio > 0.5;
        }
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
