// The real program in camera mode "3d": the automatic cameras follow the main character from
// zone to zone over camera waypoints and volume zones made by qm-mkdata, and leaving every
// zone keeps the last camera.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 150s; // three timer steps under the sanitizers on a loaded machine

// Each step logs the camera that belongs to the place chosen one step earlier and then teleports
// the hero on, so the camera has a full timer period to follow. Step 1 reads the hall where the
// hero starts, step 2 the yard, step 3 the place outside both zones; later ticks do nothing.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('auto: load ' .. tostring(game:load('yard')))
  world:object('hero'):add_control('Position')
  log('auto: main ' .. tostring(world:setMainCharacter('hero')))
  world.camera_mask = 'auto'
  world.camera = 10
  STEP = 0
  local t = timersAPI:getGlobal():create('look', 0.3); t:setEvent(6, 'look'); t.loop = true
end
function look(timer)
  STEP = STEP + 1
  if STEP == 1 then
    log('auto: hall at ' .. probe:cameraPosition())
    world:object('hero'):teleport('yard_spot', 0)
  elseif STEP == 2 then
    log('auto: yard at ' .. probe:cameraPosition())
    world:object('hero'):teleport('far_spot', 0)
  elseif STEP == 3 then
    log('auto: outside at ' .. probe:cameraPosition())
    call('auto_done') -- its error message flushes the log
  end
end
)";

// Takes the base type, so volumes, cameras and plain points all go through the same writer, and
// the texts can be joined into one file.
std::string textOf(const KzPose& waypoint)
{
    MemoryStream text;
    KzPose::writeText(text, waypoint);
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
}

// A square zone of 10 by 10 around its centre.
std::string zone(const std::string& name, const Vector3& centre)
{
    KzPose_Volume volume;
    volume.name = name;
    volume.pose.translation = centre;
    // The corners go round the square in order and are stored as world positions, not relative to
    // the centre. A centre at x 20 gives a zone from x 15 to 25 and z -5 to 5.
    for (const Vector3 corner : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
        volume.points.push_back(centre + corner);
    return textOf(volume);
}

// A camera looking down -Z.
std::string camera(const std::string& name, const Vector3& position)
{
    KzPose_Camera c;
    c.name = name;
    c.pose.translation = position;
    return textOf(c);
}

// A named place without a volume or a camera; the script uses these as teleport targets.
std::string point(const std::string& name, const Vector3& position)
{
    std::unique_ptr<KzPose> p = KzPose::create(0);
    p->name = name;
    p->pose.translation = position;
    return textOf(*p);
}

// Reads the three numbers after the prefix. If several lines match, the last one wins.
Vector3 loggedPosition(const std::vector<std::string>& log, const std::string& prefix)
{
    // The start value is far from every expected camera, so a missing line, or one with fewer than
    // three numbers, fails the comparison without a separate check.
    Vector3 at{-999.0f, -999.0f, -999.0f};
    for (const std::string& line : log)
        if (line.starts_with(prefix))
            std::sscanf(line.c_str() + prefix.size(), "%f %f %f", &at.x, &at.y, &at.z);
    return at;
}

TEST(AutoCameraProgram, CameraMode3dFollowsTheMainCharacterByZone)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    // With a fixed step of a sixtieth of a second, the 0.3 second timer spans about 18 frames
    // however slow the machine is.
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "auto", kScript));
    const std::string chest = run.makeData("model", "mh4", "chest",
                                           "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
                                           " triangle 0 1 2\n");
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(chest)}));
    // makeData returns the path of the .mh4 file; its companion lies beside it under the same
    // name, so the last three letters are swapped to find it.
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(chest.substr(0, chest.size() - 3) + "mkz")}));
    // The hero starts at x 1, z 2, inside the hall, which reaches from -5 to 5 on both axes.
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(run.makeData("scene", "ms4", "yard", "name yard\nobject hero chest 1 0.5 2\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    // Two zones, each with its fixed camera; a spot in the second and one outside both.
    const std::string waypoints = zone("2d:hall", {}) + zone("2d:yard", {20.0f, 0.0f, 0.0f}) +
                                  camera("2d>hall.fixed", {1.0f, 2.0f, 3.0f}) +
                                  camera("2d>yard.fixed", {21.0f, 2.0f, 3.0f}) +
                                  point("yard_spot", {19.0f, 0.5f, 1.0f}) + point("far_spot", {100.0f, 0.5f, 0.0f});
    // All the waypoints go into one file named after the scene. The yard spot at x 19, z 1 is
    // inside the second zone; the far spot at x 100 is in neither.
    ASSERT_TRUE(writer.add({".wp", "", "yard", fileBytes(run.makeData("wp", "wp", "yard", waypoints))}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [auto_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0) << exit.errors;
    const std::vector<std::string> log = run.logMessages();
    // Without the scene or the main character the positions below would mean nothing, so the test
    // stops here.
    ASSERT_TRUE(inOrder(log, {"log():auto: load true", "log():auto: main true"})) << joined(log);
    // The probe prints three decimals, so rounding shifts each axis by up to 0.0005 and the
    // distance by up to about 0.00087, just under this limit.
    const auto near = [](const Vector3& a, const Vector3& b) { return length(a - b) < 1e-3f; };
    EXPECT_TRUE(near(loggedPosition(log, "log():auto: hall at "), {1.0f, 2.0f, 3.0f})) << joined(log);
    EXPECT_TRUE(near(loggedPosition(log, "log():auto: yard at "), {21.0f, 2.0f, 3.0f})) << joined(log);
    // The expected position is the yard camera's again, because the hero left the yard last.
    EXPECT_TRUE(near(loggedPosition(log, "log():auto: outside at "), {21.0f, 2.0f, 3.0f}))
        << "leaving every zone keeps the camera\n"
        << joined(log);
}

} // namespace
} // namespace qm::test
