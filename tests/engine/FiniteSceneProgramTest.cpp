// The real program on the recording backend with scene data spoiled after qm-mkdata made it:
// a lamp whose radius is not a number and a zone camera whose position is not one. Each bad
// record is left out by name, the rest of the scene loads and draws, and nothing that is not
// finite reaches the device.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 150s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('finite: load ' .. tostring(game:load('yard')))
  log('finite: main ' .. tostring(world:setMainCharacter('hero')))
  world.camera_mask = 'auto'
  world.camera = 10
  local t = timersAPI:getGlobal():create('finish', 1.0); t:setEvent(6, 'finish')
end
function finish(timer)
  call('finite_done') -- its error message flushes the log
end
)";

std::string textOf(const KzPose& waypoint)
{
    MemoryStream text;
    KzPose::writeText(text, waypoint);
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
}

// Writes a NaN over the float `after` bytes past the end of the u8-length name in the file.
bool spoilAfterName(std::vector<uint8_t>& bytes, const std::string& name, size_t after)
{
    std::string pattern(1, char(name.size()));
    pattern += name;
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end() || size_t(bytes.end() - at) < pattern.size() + after + 4)
        return false;
    const float nan = std::nanf("");
    std::memcpy(&*(at + std::ptrdiff_t(pattern.size() + after)), &nan, 4);
    return true;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FiniteSceneProgram, SpoiledRecordsAreLeftOutAndNothingNotFiniteIsDrawn)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "finite", kScript));
    const std::string chest = run.makeData("model", "mh4", "chest",
                                           "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
                                           " triangle 0 1 2\n");
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(chest)}));
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(chest.substr(0, chest.size() - 3) + "mkz")}));
    // The lamp's radius lies past its name, bone, base pose, four light sets, material, mode,
    // and its texture record and pose.
    std::vector<uint8_t> scene = fileBytes(run.makeData(
        "scene", "ms4", "yard",
        "name yard\nobject hero chest 1 0.5 2\nlight point lamp 8 0 3 0 lightset yard_default\n"
        "light point torch 4 2 3 0 lightset yard_default\n"));
    ASSERT_TRUE(spoilAfterName(scene, "lamp", 1 + 48 + 4 * 13 + 8 + 1 + 48));
    ASSERT_TRUE(writer.add({".ms4", "", "yard", scene}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));

    KzPose_Volume hall;
    hall.name = "2d:hall";
    for (const Vector3 corner : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
        hall.points.push_back(corner);
    KzPose_Camera eye;
    eye.name = "2d>hall.fixed";
    eye.pose.translation = {1.0f, 2.0f, 9.0f};
    std::vector<uint8_t> waypoints = fileBytes(run.makeData("wp", "wp", "yard", textOf(hall) + textOf(eye)));
    ASSERT_TRUE(spoilAfterName(waypoints, "2d>hall.fixed", 36)); // its position's x
    ASSERT_TRUE(writer.add({".wp", "", "yard", waypoints}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const std::string transcriptPath = run.native("transcript.txt");
    run.setEnvironment("QM_GFX=recording");
    run.setEnvironment("QM_GFX_TRANSCRIPT=" + transcriptPath);
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [finite_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0) << exit.errors;
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Light [lamp]: radius out of range", "log():finite: load true"})) << joined(log);
    EXPECT_TRUE(contains(log, "Waypoint [2d>hall.fixed]: pose out of range")) << joined(log);

    const std::string transcript = fileText(transcriptPath);
    ASSERT_FALSE(transcript.empty());
    std::istringstream lines(transcript);
    size_t draws = 0;
    const std::regex notFinite("(^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$)", std::regex::icase);
    for (std::string line; std::getline(lines, line);) {
        draws += line.rfind("drawIndexedPrimitive(", 0) == 0;
        EXPECT_FALSE(std::regex_search(line, notFinite)) << line;
    }
    EXPECT_GT(draws, 0u); // the room was drawn
}

} // namespace
} // namespace qm::test
