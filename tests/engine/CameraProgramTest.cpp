// The real program switches camera modes and effects from a script: the camera log shows
// each change, refused values and names are reported, and the scene camera takes the
// configured field of view.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Camera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Covers the start of the program, the scene load and a few short timers; a normal run ends long
// before it.
constexpr auto kTimeout = 60s;

// Mixes accepted and refused requests, so the log shows both answers. The effect is first asked
// for before a scene is loaded, when there is no camera to take it. Mode 12 is out of range and
// mode 8 is set twice in a row. The switch to mode 9 waits for a timer, and DONE keeps a second
// tick from repeating it.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('camera: effect before ' .. tostring(world:camera_effect('crazy')))
  log('camera: load ' .. tostring(game:load('yard')))
  world.camera = 12
  world.camera = 8
  world.camera = 8
  log('camera: mode ' .. world.camera)
  world.camera_mask = 'north'
  log('camera: mask ' .. world.camera_mask)
  log('camera: crazy ' .. tostring(world:camera_effect('Crazy')))
  log('camera: wobble ' .. tostring(world:camera_effect('wobble')))
  log('camera: pose ' .. tostring(world:setCameraPose('nowhere', 2)))
  world:set_fps_pose(0, 1, 0)
  world:set_fps_offset(2)
  world.camera = 1
  local t = timersAPI:getGlobal():create('later', 0.2); t:setEvent(6, 'later')
end
function later(timer)
  if DONE then return end
  DONE = true
  world.camera = 9
  log('camera: flat')
  call('camera_done') -- its error message flushes the log
end
)";

// Each mode's pose source places the scene camera: the free camera where input start-up put
// it, the still frame's own pose unchanged, the fixed camera's smoother at a camera waypoint, the eye with the
// script's offset and pull-back.
const char* const kModesScript = R"(
function system_reset() end
function game_start()
  log('modes: load ' .. tostring(game:load('yard')))
  log('modes: fixed ' .. tostring(world:setCameraPose('eye', 0)))
  world:set_fps_pose(0, 1, 0)
  world:set_fps_offset(2)
  STEPS = {0, 6, 4, 1}
  AT = 1
  world.camera = STEPS[AT]
  local t = timersAPI:getGlobal():create('look', 0.2); t:setEvent(6, 'look'); t.loop = true
end
function look(timer)
  if AT > #STEPS then return end
  log('modes: ' .. world.camera .. ' at ' .. probe:cameraPosition())
  AT = AT + 1
  if AT > #STEPS then
    call('modes_done') -- its error message flushes the log
    return
  end
  world.camera = STEPS[AT]
end
)";

// Holds one program run for each test. A test installs the program, adjusts its settings, writes
// the yard package into it and then starts it; the package is saved under the installed tree, so
// the order matters.
class CameraProgram : public ::testing::Test {
protected:
    std::string make(const std::string& kind, const std::string& extension, const std::string& name,
                     const std::string& text)
    {
        // The result is the path of the made file, not its contents; callers pass it to fileBytes.
        const std::string out = run.makeData(kind, extension, name, text);
        return out;
    }

    // The package of a bare "yard" scene with the script under that name.
    void writeYardPackage(const std::string& scriptName, const std::string& source, const std::string& waypoints = "")
    {
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, scriptName, source));
        ASSERT_TRUE(writer.add({".ms4", "", "yard", fileBytes(make("scene", "ms4", "yard", "name yard\n"))}));
        ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
        // Without waypoint text the scene gets no waypoint file at all, and the first test's
        // request for the waypoint "nowhere" has nothing to find.
        if (!waypoints.empty()) {
            ASSERT_TRUE(writer.add({".wp", "", "yard", fileBytes(make("wp", "wp", "yard", waypoints))}));
        }
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    }

    ProgramRun run;
};

TEST_F(CameraProgram, AScriptSwitchesModesAndEffectsAndTheLogShowsThem)
{
    run.install(true);
    // The new sections are added after the installed settings, which stay in force. The leading
    // line break keeps the first section header off the file's last line.
    const std::vector<uint8_t> ini = fileBytes(run.native("bin/game.ini"));
    run.write("bin/game.ini", std::string(ini.begin(), ini.end()) + "\n[debug]\ncamera_log = on\n[camera]\nfov = 75\n");
    writeYardPackage("camera", kScript);
    // A failed ASSERT inside writeYardPackage returns from that helper alone, so the test has to
    // stop itself before it starts a program without its package.
    if (HasFatalFailure())
        return;

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [camera_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // Each answer the script logs follows the program's own message about the same request, so the
    // order ties the two together. The vertical field of view comes from the configured 75 degrees
    // across: tan(37.5) is 0.767, and divided by 1.25 for a 5 to 4 picture it gives 0.614, the
    // tangent of half of 63.09. "Crazy" is accepted although the listed name is in lower case.
    EXPECT_TRUE(inOrder(log, {"Enabled flag [debug]camera_log.",
                              "Can't set effect [crazy] to camera []: Effect NOT found",
                              "log():camera: effect before false",
                              "Setup scene camera to FOVw=75.00, FOVh=63.09",
                              "log():camera: load true",
                              "Can't set game camera mode to invalid value [12]. Valid range is 0..11",
                              "Set camera mode to [EditorFly]. Now camera in [EditorFly]",
                              "log():camera: mode 8",
                              "Set camera mask to [north]",
                              "log():camera: mask north",
                              "log():camera: crazy true",
                              "Can't set effect: invalid name: possible names is [none, crazy, ]",
                              "log():camera: wobble false",
                              "Can't setup fixed camera position to camera waypoint [nowhere]: Waypoint not found",
                              "log():camera: pose false",
                              "Set camera mode to [Game]. Now camera in [Game]",
                              "Set camera mode to [2d]. Now camera in [2d]",
                              "Fail assign camera position to NULL screen",
                              "log():camera: flat"}))
        << joined(log);
    // The script sets mode 8 twice, but the second request changes nothing and logs nothing.
    EXPECT_EQ(countStartingWith(log, "Set camera mode to [EditorFly]"), 1u);
}

// Visits modes 0, 6, 4 and 1 in turn. Each tick logs the camera of the current mode before
// choosing the next, so every mode has 0.2 seconds, about 12 frames, to place the camera.
TEST_F(CameraProgram, EachModeTakesThePoseOfItsSource)
{
    run.install(true, "quenmire_probe");
    // A fixed frame step: under load a timer would otherwise fire twice in one frame and read
    // the camera before the new mode has drawn a frame.
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    KzPose_Camera eye;
    eye.name = "eye";
    eye.pose.translation = {5, 1, -2};
    MemoryStream waypoints;
    // The waypoint's text becomes the yard's waypoint file, where the script's setCameraPose finds
    // it by the name "eye".
    KzPose::writeText(waypoints, eye);
    writeYardPackage("modes", kModesScript,
                     std::string(reinterpret_cast<const char*>(waypoints.data()), size_t(waypoints.size())));
    if (HasFatalFailure())
        return;

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [modes_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    // Mode 6 shows the same place as mode 0 because it leaves the camera where it was. Mode 4
    // stands exactly on the waypoint. Mode 1 starts from the script's pose 0 1 0 and is pulled
    // back two units along +z, giving 0 1 2.
    EXPECT_TRUE(inOrder(log, {"log():modes: load true", "log():modes: fixed true", "log():modes: 0 at 0.000 0.000 -3.000",
                              "log():modes: 6 at 0.000 0.000 -3.000", "log():modes: 4 at 5.000 1.000 -2.000",
                              "log():modes: 1 at 0.000 1.000 2.000"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
