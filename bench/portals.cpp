// The camera's portal walk, one frame at a time, on two kinds of scene:
// - crowds of 12, 200 and 1,000 portals that all hold the camera, between two areas that
//   both hold it, so that every ordering of the portals is a path: the culled areas and
//   portals are compared with the ones the crowd's geometry gives, and the portal ahead must
//   be seen through every portal of the crowd;
// - floors of rooms joined by 200 and 1,000 doors and windows, the camera in a corner looking
//   across: the areas, portals and seenThrough lists are compared with the literal walk's
//   (tests/scene), which follows every path and is timed beside it.
// Every frame walks; the last frame's results are compared (a frame's results depend only on
// the scene and the camera). A difference fails the run.
// Goals: a frame of a scene of up to 200 portals within a sixteenth of a 60 Hz frame, of
// 1,000 portals within a quarter of one. The game walks at every fixed sub-step (60 a
// second); a walk longer than a sub-step makes the next frame run more of them.
// Arguments: [frames [crowd|rooms]] (default 200 frames, both kinds).
#include "LiteralPortalWalk.h"
#include "PortalCrowd.h"
#include "PortalRooms.h"

#include "BenchReport.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qm;

int frames = 200;

double goalMicroseconds(int32_t portals)
{
    return portals <= 200 ? 1000.0 : 4000.0;
}

void report(const std::string& name, int32_t portals, const bench::Spread& frame, const std::string& extra)
{
    std::printf("%s: %s us a frame%s\n", name.c_str(), bench::formatSpread(frame, "%.1f", 1e6).c_str(), extra.c_str());
    const double goal = goalMicroseconds(portals);
    bench::printGoal("portals " + name, std::to_string(int(frame.median * 1e6 + 0.5)) + " us",
                     std::to_string(int(goal)) + " us", frame.median * 1e6 <= goal);
}

void crowd(int32_t count)
{
    test::PortalCrowd crowd(count);
    crowd.walk.resize();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(bench::secondsOf([&] { crowd.walk.testPortals(); }));
    const bool same = crowd.seenAreas() == crowd.expectedAreas() && crowd.seenPortals() == crowd.expectedPortals() &&
                      crowd.walk.portalRecords()[size_t(count)].seenThrough.size() == size_t(count);
    const std::string name = "crowd of " + std::to_string(count);
    if (!bench::check(same, name + ": the walk's culled areas, portals or seenThrough differ from the crowd's"))
        return;
    report(name, count, bench::spreadOf(times),
           ", " + std::to_string(crowd.walk.routesWalked()) + " routes");
}

void rooms(int32_t count)
{
    test::PortalRooms rooms(count);
    CameraVisibility walk(rooms.camera, rooms.pvs);
    walk.resize();
    test::LiteralPortalWalk literal(rooms.camera, rooms.pvs);
    const bench::Interleaved times = bench::interleave(
        frames, 1.0, [&] { walk.testPortals(); }, [&] { literal.walk(walk.currentAreas()); });
    const bool same = test::visibleAreas(walk) == literal.areas && test::visiblePortals(walk) == literal.portals &&
                      test::sortedSeenThrough(walk) == literal.seenThrough;
    const std::string name = "rooms of " + std::to_string(count);
    if (!bench::check(same, name + ": the walk's areas, portals or seenThrough differ from the literal walk's"))
        return;
    const auto shown = std::count(literal.areas.begin(), literal.areas.end(), true);
    report(name, count, times.first(),
           " (literal walk " + bench::formatSpread(times.second(), "%.1f", 1e6) + " us, " +
               std::to_string(literal.steps) + " steps); " + std::to_string(shown) + " of " +
               std::to_string(rooms.pvs.areas.size()) + " rooms shown, " + std::to_string(walk.routesWalked()) +
               " routes");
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
    return bench::exitCode();
}
