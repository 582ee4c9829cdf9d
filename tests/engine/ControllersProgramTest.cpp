// The real program gives a scene's model a position controller from a script: every
// "Controller" method answers, the controller survives a save and a load, one kept past its
// replacement is refused, and routes are found over the scene's walk grid made by qm-mkdata,
// to a point and to the goal of a go-to command among the scene's waypoints.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

// Runs inside the program under test. KEPT is a global, so the first controller stays reachable by
// the script after the load and the later replacement, and using it then must be refused. Each set
// is followed by its flip, so the keys line expects false twice. The returns of getState and the
// probe routes are joined with .. and no tostring, so a nil there would stop the script before
// ctl_done.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('ctl: load ' .. tostring(game:load('yard')))
  local crate = world:object('crate')
  log('ctl: none ' .. tostring(crate:control()))
  log('ctl: add ' .. tostring(crate:add_control('Position')))
  local c = crate:control()
  KEPT = c
  log('ctl: class ' .. c:classof())
  log('ctl: speed ' .. tostring(c:setCharacterSpeed(0, 2)))
  log('ctl: flags ' .. tostring(c:isItem()) .. ' ' .. tostring(c:isCrouch()) .. ' ' .. tostring(c:isRun()))
  log('ctl: limits ' .. tostring(c:setLimits(1, 0.5, 0)))
  log('ctl: event ' .. tostring(c:setEvent('onmovedone', nil)))
  log('ctl: walk sound ' .. tostring(c:setWalkSound(1, 'steps')))
  log('ctl: stay ' .. tostring(c:stay()))
  log('ctl: go ' .. tostring(c:go2waypoint(nil)))
  log('ctl: follow ' .. tostring(c:follow2model('barrel', 1, 5)))
  log('ctl: state [' .. c:getState(nil) .. ']')
  c:setCrouch(true); c:flipCrouch(); c:setItem(true); c:flipItem(); c:setRun(true); c:flipRun()
  log('ctl: keys ' .. tostring(c:isCrouch()) .. ' ' .. tostring(c:isRun()))
  log('ctl: unknown ' .. tostring(crate:add_control('tank')) .. ' ' .. crate:control():classof())
  log('ctl: route ' .. probe:route('crate', 8.5, 0, 1.5))
  log('ctl: go list ' .. probe:waypointRoute('crate', 'well, gate'))
  log('ctl: go door ' .. probe:waypointRoute('crate', '{door==open}'))
  log('ctl: go missing ' .. probe:waypointRoute('crate', 'nowhere, gate'))
  log('ctl: saved ' .. tostring(probe:save() > 0))
  log('ctl: loaded ' .. tostring(probe:load() > 0))
  log('ctl: after load ' .. world:object('crate'):control():classof())
  log('ctl: replaced ' .. tostring(world:object('crate'):add_control('position')))
  log('ctl: kept ' .. tostring(KEPT:isRun()))
  log('ctl: removed ' .. tostring(world:object('crate'):add_control('NONE')) .. ' '
      .. tostring(world:object('crate'):control()))
  call('ctl_done') -- its error message flushes the log
end
)";

// Point waypoints in their text form, for qm-mkdata.
std::string pointWaypoints(const std::vector<std::pair<std::string, Vector3>>& points)
{
    // The points pass through KzPose's own text writer, so the text handed to qm-mkdata has the
    // form that writer produces. Output keeps the order of the list.
    MemoryStream text;
    for (const auto& [name, at] : points) {
        std::unique_ptr<KzPose> point = KzPose::create(0);
        point->name = name;
        point->pose.translation = at;
        KzPose::writeText(text, *point);
    }
    // The length is passed explicitly because the stream's bytes are not a terminated string.
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
}

// The route's numbers after the prefix: cells, remaining length, first movement x and z.
struct RouteLine {
    // Zero defaults describe an empty route, and parseRoute overwrites them field by field.
    int cells = 0;
    float remaining = 0.0f, mx = 0.0f, mz = 0.0f;
};

// True only when all four numbers were read. An empty or short line gives false, though the fields
// read before the stop are already changed, so callers assert the result before using the route.
bool parseRoute(const std::string& text, RouteLine& out)
{
    return std::sscanf(text.c_str(), "%d %f %f %f", &out.cells, &out.remaining, &out.mx, &out.mz) == 4;
}

TEST(ControllersProgram, ScriptsCommandPositionControllersAndRoutesCrossTheWalkGrid)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    // Builds one data file from its text and hands back the content rather than the path, ready
    // for a package entry.
    const auto made = [&](const std::string& kind, const std::string& extension, const std::string& name,
                          const std::string& text) { return fileBytes(run.makeData(kind, extension, name, text)); };
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "controllers", kScript));
    // Keeps the path, unlike the files built through made, because a second file beside this one
    // is needed as well. One triangle is enough of a model for both scene objects.
    const std::string chest = run.makeData("model", "mh4", "chest",
                                           "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
                                           " triangle 0 1 2\n");
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(chest)}));
    // The companion file has the same path apart from its last three letters, so mh4 is cut off
    // and mkz put in its place. This relies on the returned path ending in the extension.
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(chest.substr(0, chest.size() - 3) + "mkz")}));
    // The object names are what the script looks up, crate as the controlled model and barrel as
    // the one to follow. The crate's start at x 1.5, z 1.5 is the origin of the distances and
    // routes checked below.
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            made("scene", "ms4", "yard",
                                 "name yard\nobject crate chest 1.5 0.1 1.5\nobject barrel chest 4 0 8\n")}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    // A wall along column 5 with a gap in the last two rows: the route goes round it.
    ASSERT_TRUE(writer.add({".grid", "", "grid_yard", made("grid", "grid", "grid_yard", "lattice 12 10\ncell 1\nhole 5 0 5 7\n")}));
    // A gate beyond the wall, a well farther off, a door's aim point on this side.
    const std::string waypoints = pointWaypoints({{"gate", {8.5f, 0.0f, 1.5f}},
                                                  {"well", {10.5f, 0.0f, 8.5f}},
                                                  {"aim_door_front", {3.0f, 0.0f, 8.5f}},
                                                  {"aim_door_back", {11.0f, 0.0f, 1.0f}}});
    ASSERT_TRUE(writer.add({".wp", "", "yard", made("wp", "wp", "yard", waypoints)}));
    // The package must be on disk before the program starts, since game:load('yard') finds the
    // scene in it.
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    // The awaited message comes from the script's last call, to a function that doesn't exist, so
    // seeing it means that every earlier line of game_start has run.
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [ctl_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // A refusal is listed before the script's own line for the same call, because Lua evaluates
    // the method call while building the argument of log. The unknown type tank answers false and
    // leaves the old controller in place, while NONE answers true and leaves nil.
    EXPECT_TRUE(inOrder(
        log, {"log():ctl: load true", "log():ctl: none nil", "log():ctl: add true", "log():ctl: class Controller",
              "Invalid controller type", "log():ctl: speed false", "log():ctl: flags false false false",
              "log():ctl: limits nil", "Controller not support optional EVENTS", "log():ctl: event false",
              "Controller not support walk sound option", "log():ctl: walk sound false",
              "Controller NOT support NONE target type", "log():ctl: stay false",
              "Controller NOT support WAYPOINT target type", "log():ctl: go false",
              "Controller NOT support FOLLOW target type", "log():ctl: follow false",
              "Controller NOT support getCUrrentState()", "log():ctl: state []", "log():ctl: keys false false",
              "Unsupported controller type", "log():ctl: unknown false Controller", "log():ctl: saved true",
              "log():ctl: loaded true", "log():ctl: after load Controller", "log():ctl: replaced true",
              "Controller: object was released", "log():ctl: kept nil", "log():ctl: removed true nil"}))
        << joined(log);
    RouteLine route;
    ASSERT_TRUE(parseRoute(lineAfter(log, "log():ctl: route "), route)) << joined(log);
    // Straight across would be 7 steps, from column 1 to column 8. By way of row 8 it takes at
    // least 14, 7 down and 7 back even with diagonals, so a limit of 10 tells the two apart.
    EXPECT_GT(route.cells, 10) << "round the wall, not through it";
    // Cells have size 1, so the count and the length can be compared directly.
    EXPECT_NEAR(route.remaining, float(route.cells), 1.0f) << "the whole route lies ahead at the start";
    // Crate and gate share z 1.5, so a straight course would have no z movement. A clearly
    // positive value means the first step turns towards rows 8 and 9.
    EXPECT_GT(route.mz, 0.3f) << "heading for the gap first";

    // Go-to commands: the nearest listed waypoint, a door's nearest aim point, and a list with
    // a missing name that stays where it is.
    const std::string list = lineAfter(log, "log():ctl: go list ");
    // The gate wins although the list names the well first: it is 7 away in a straight line, the
    // well about 11.4. The walk round the wall is shorter to the well, so this also pins the
    // choice to straight distance.
    ASSERT_TRUE(list.starts_with("8.5 1.5 -> ")) << joined(log);
    RouteLine toGate;
    // The prefix "8.5 1.5 -> " is 11 characters long, and the four route numbers follow it.
    ASSERT_TRUE(parseRoute(list.substr(11), toGate)) << list;
    EXPECT_EQ(toGate.cells, route.cells) << "the same way round the wall";
    const std::string door = lineAfter(log, "log():ctl: go door ");
    // The front aim point is about 7.2 from the crate and the back one about 9.5, so the front is
    // expected.
    ASSERT_TRUE(door.starts_with("3.0 8.5 -> ")) << joined(log);
    RouteLine toDoor;
    ASSERT_TRUE(parseRoute(door.substr(11), toDoor)) << door;
    // Column 3, row 8 can be reached without passing column 5, in as few as 7 steps against 14 or
    // more to the gate.
    EXPECT_LT(toDoor.cells, route.cells) << "this side of the wall";
    EXPECT_GT(toDoor.mz, 0.3f);
    EXPECT_TRUE(lineAfter(log, "log():ctl: go missing ").starts_with("1.5 1.5 -> ")) << joined(log);
    // The gate exists, yet one unknown name disables the whole target, and the message quotes the
    // full list. The script gives this command once, so one message is expected.
    EXPECT_EQ(countStartingWith(log, "Can't find target waypoint with name [nowhere, gate]. Target DISABLED"), 1u);
}

} // namespace
} // namespace qm::test
