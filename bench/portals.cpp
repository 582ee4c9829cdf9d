// The camera's portal walk, one frame at a time, on three kinds of scene. In every kind the
// camera follows a path through the timed frames (it moves or turns every frame but holds
// still every fourth) and doors open and shut between frames, in a pattern that moves every
// frame; each timed frame is compared, outside the timing, with its untimed twin, which
// replays the same pose and doors:
// - crowds of 12, 200 and 1,000 portals that all hold the camera, between two areas that
//   both hold it, so that every ordering of the portals is a path (the literal walk would
//   follow factorially many): the twin is what the crowd's geometry gives (the areas holding
//   the camera, the culled areas and portals, the crowd portals the portal ahead is seen
//   through) and the saved state of a new walk run on the frame;
// - floors of rooms joined by 200 and 1,000 doors and windows, the camera in a corner room:
//   the twin is the literal walk (tests/scene), which follows every path and is timed
//   beside it; the areas holding the camera, the areas, portals and seenThrough lists must
//   match;
// - layered rows: areas in a row, a wall of k wide windows between each two (10 x 20,
//   40 x 5, 100 x 10, 25 x 40), every choice of windows a way to the end: the literal walk
//   would follow k^walls paths, so the twin is the saved state (flags, seenThrough lists,
//   current areas) and route count of a new walk run on the frame, the areas holding the
//   camera, and the doors themselves: no shut door is flagged or lists in a seenThrough
//   list. Past 64 ways a portal side the walk departs from the literal one (see
//   PortalRoutes); the comparison test holds it to the literal walk on small rows.
// A difference fails the run. The seenThrough lists are filled when first read (a save, a
// look): that fill is timed apart from the walk and reported beside it.
// Goals: a frame of a scene of up to 200 portals within a sixteenth of a 60 Hz frame, of
// 1,000 portals within a quarter of one. The game walks at every fixed sub-step (60 a
// second); a walk longer than a sub-step makes the next frame run more of them.
// Arguments: [frames [crowd|rooms|layers]] (default 200 frames, every kind).
#include "LiteralPortalWalk.h"
#include "PortalCrowd.h"
#include "PortalLayers.h"
#include "PortalRooms.h"

#include "BenchReport.h"
#include "core/stream/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qm;

int frames = 200;

double goalMicroseconds(size_t portals)
{
    return portals <= 200 ? 1000.0 : 4000.0;
}

void report(const std::string& name, size_t portals, const bench::Spread& frame, const std::string& extra)
{
    std::printf("%s: %s us a frame%s\n", name.c_str(), bench::formatSpread(frame, "%.1f", 1e6).c_str(), extra.c_str());
    const double goal = goalMicroseconds(portals);
    bench::printGoal("portals " + name, std::to_string(int(frame.median * 1e6 + 0.5)) + " us",
                     std::to_string(int(goal)) + " us", frame.median * 1e6 <= goal);
}

std::vector<uint8_t> savedState(const CameraVisibility& walk)
{
    MemoryStream stream;
    walk.write(stream);
    return {stream.data(), stream.data() + stream.size()};
}

// What a new walk, run on the frame as it stands, gives: it keeps nothing from earlier frames.
std::string differsFromNewWalk(const CameraVisibility& walk, const VisibilityViewpoint& camera, ScenePvs& pvs)
{
    CameraVisibility twin(camera, pvs);
    twin.resize();
    twin.testPortals();
    if (savedState(walk) != savedState(twin))
        return "the saved visibility differs from a new walk's";
    if (walk.routesWalked() != twin.routesWalked())
        return "the routes walked differ from a new walk's";
    return {};
}

std::string differsFromCameraAreas(const CameraVisibility& walk, const VisibilityViewpoint& camera, const ScenePvs& pvs)
{
    return walk.currentAreas() == test::areasHolding(camera, pvs) ? "" : "the current areas are not those holding the camera";
}

// Runs the frames: `place` sets a frame's pose and doors, `walkFrame` is timed, `fill` (the
// seenThrough lists' first read) is timed apart, and `twin` compares the frame, untimed.
template <class Place, class Walk, class Fill, class Twin>
bool runFrames(const std::string& name, std::vector<double>& walks, std::vector<double>& fills, Place&& place,
               Walk&& walkFrame, Fill&& fill, Twin&& twin)
{
    for (int f = 0; f < frames; ++f) {
        place(f);
        walks.push_back(bench::secondsOf(walkFrame));
        fills.push_back(bench::secondsOf(fill));
        const std::string fault = twin(f);
        if (!bench::check(fault.empty(), name + ", frame " + std::to_string(f) + ": " + fault))
            return false;
    }
    return true;
}

std::string fillFigure(const std::vector<double>& fills)
{
    return "; seenThrough filled on reading " + bench::formatSpread(bench::spreadOf(fills), "%.1f", 1e6) + " us";
}

void crowd(int32_t count)
{
    test::PortalCrowd crowd(count);
    CameraVisibility& walk = crowd.walk;
    walk.resize();
    std::vector<double> walks, fills;
    const std::string name = "crowd of " + std::to_string(count);
    const bool same = runFrames(
        name, walks, fills, [&](int f) { crowd.setFrame(f); }, [&] { walk.testPortals(); },
        [&] { walk.portalRecords(); },
        [&](int) -> std::string {
            std::vector<int32_t> ahead = walk.portalRecords()[size_t(crowd.ahead())].seenThrough;
            std::sort(ahead.begin(), ahead.end());
            if (crowd.seenAreas() != crowd.expectedAreas() || crowd.seenPortals() != crowd.expectedPortals() ||
                ahead != crowd.expectedSeenThroughAhead())
                return "the culled areas, portals or the seenThrough list ahead differ from the crowd's";
            const std::string areas = differsFromCameraAreas(walk, crowd.camera, crowd.pvs);
            return areas.empty() ? differsFromNewWalk(walk, crowd.camera, crowd.pvs) : areas;
        });
    if (same)
        report(name, size_t(count), bench::spreadOf(walks),
               ", " + std::to_string(walk.routesWalked()) + " routes" + fillFigure(fills));
}

void rooms(int32_t count)
{
    test::PortalRooms rooms(count);
    CameraVisibility walk(rooms.camera, rooms.pvs);
    walk.resize();
    test::LiteralPortalWalk literal(rooms.camera, rooms.pvs);
    std::vector<double> walks, fills, literals;
    const std::string name = "rooms of " + std::to_string(count);
    const bool same = runFrames(
        name, walks, fills, [&](int f) { rooms.setFrame(f); }, [&] { walk.testPortals(); },
        [&] { walk.portalRecords(); },
        [&](int) -> std::string {
            const std::vector<int32_t> holding = test::areasHolding(rooms.camera, rooms.pvs);
            literals.push_back(bench::secondsOf([&] { literal.walk(holding); }));
            if (walk.currentAreas() != holding)
                return "the current areas are not those holding the camera";
            if (test::visibleAreas(walk) != literal.areas || test::visiblePortals(walk) != literal.portals ||
                test::sortedSeenThrough(walk) != literal.seenThrough)
                return "the areas, portals or seenThrough lists differ from the literal walk's";
            return {};
        });
    if (!same)
        return;
    const auto shown = std::count(literal.areas.begin(), literal.areas.end(), true);
    report(name, rooms.pvs.portals.size(), bench::spreadOf(walks),
           " (literal walk " + bench::formatSpread(bench::spreadOf(literals), "%.1f", 1e6) + " us, " +
               std::to_string(literal.steps) + " steps); " + std::to_string(shown) + " of " +
               std::to_string(rooms.pvs.areas.size()) + " rooms shown, " + std::to_string(walk.routesWalked()) +
               " routes" + fillFigure(fills));
}

std::string differsFromDoors(const CameraVisibility& walk, const test::PortalLayers& layers)
{
    for (int32_t p : layers.doorPortals) {
        if (layers.doorOpen(p))
            continue;
        if (walk.portalVisible(p))
            return "shut door " + std::to_string(p) + " is flagged";
        for (const auto& record : walk.portalRecords())
            if (std::find(record.seenThrough.begin(), record.seenThrough.end(), p) != record.seenThrough.end())
                return "shut door " + std::to_string(p) + " is in a seenThrough list";
    }
    return {};
}

void layers(int32_t walls, int32_t windows)
{
    test::PortalLayers layers(walls, windows);
    CameraVisibility walk(layers.camera, layers.pvs);
    walk.resize();
    std::vector<double> walks, fills;
    const std::string name = "layers " + std::to_string(walls) + " x " + std::to_string(windows);
    const bool same = runFrames(
        name, walks, fills, [&](int f) { layers.setFrame(f); }, [&] { walk.testPortals(); },
        [&] { walk.portalRecords(); },
        [&](int) -> std::string {
            std::string fault = differsFromCameraAreas(walk, layers.camera, layers.pvs);
            if (fault.empty())
                fault = differsFromDoors(walk, layers);
            return fault.empty() ? differsFromNewWalk(walk, layers.camera, layers.pvs) : fault;
        });
    if (!same)
        return;
    const auto shown = std::count_if(walk.areaRecords().begin(), walk.areaRecords().end(),
                                     [](const CameraVisibility::AreaRecord& r) { return r.visible; });
    report(name, layers.pvs.portals.size(), bench::spreadOf(walks),
           ", " + std::to_string(shown) + " of " + std::to_string(layers.pvs.areas.size()) + " areas shown, " +
               std::to_string(walk.routesWalked()) + " routes" + fillFigure(fills));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        frames = std::max(1, std::atoi(argv[1]));
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "crowd") {
        crowd(12);
        crowd(200);
        crowd(1000);
    }
    if (only.empty() || only == "rooms") {
        rooms(200);
        rooms(1000);
    }
    if (only.empty() || only == "layers") {
        layers(10, 20);
        layers(40, 5);
        layers(100, 10);
        layers(25, 40);
    }
    return bench::exitCode();
}
