// A model whose stored vertices hold a number that is no finite float or a huge one, placed
// beside a good one in a loaded scene: the program refuses the bad model's data with its
// name, draws the good one and goes on (before, the model drew a stream its failed read left
// empty), and no matrix, constant or position it hands the device is a NaN or an infinity.
#include "ModelPackage.h"
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('finite: load ' .. tostring(game:load('yard')))
  log('finite: placed ' .. tostring(probe:placeModel('vase', 'broken', '')))
  local d = timersAPI:getGlobal():create('driver', 0.5); d:setEvent(6, 'drive')
end
function drive(timer)
  if DONE then return end
  DONE = true
  call('finite_done') -- its error message flushes the log
end
)";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data file with the float at `offset` past the first vertex stream's head set to value.
std::vector<uint8_t> withFloat(std::vector<uint8_t> bytes, size_t offset, float value)
{
    const uint8_t magic[4] = {0x12, 0xA0, 0xEF, 0x89}; // a vertex stream record
    const auto at = std::search(bytes.begin(), bytes.end(), magic, magic + 4);
    EXPECT_NE(at, bytes.end());
    std::memcpy(&*(at + 12 + long(offset)), &value, 4);
    return bytes;
}

TEST(FiniteDataProgram, AModelWithANonFiniteVertexIsRefusedAndNothingNonFiniteReachesTheDevice)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            1.0e30f};
    for (const float value : values) {
        ProgramRun run;
        run.install(true, "quenmire_probe");
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, "finite", kScript));
        const std::string chest = addModel(run, writer, "chest", chestModel());
        ASSERT_FALSE(chest.empty());
        // The second vertex's y (vertices of 32 bytes: position, normal, texture coordinates).
        ASSERT_TRUE(writer.add({".mh4", "", "broken", fileBytes(chest)}));
        ASSERT_TRUE(writer.add({".mkz", "", "broken", withFloat(fileBytes(modelDataPath(chest)), 32 + 4, value)}));
        ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\nobject crate chest 0 0 5\n"));
        ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

        const std::string transcriptPath = run.native("transcript.txt");
        run.setEnvironment("QM_GFX=recording");
        run.setEnvironment("QM_GFX_TRANSCRIPT=" + transcriptPath);
        const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [finite_done]", kTimeout);
        ASSERT_TRUE(exit.exited) << exit;
        EXPECT_EQ(exit.code, 0);
        const std::vector<std::string> log = run.logMessages();
        // The waypoint is placed; its model has no data to draw.
        EXPECT_TRUE(inOrder(log, {"log():finite: load true", "log():finite: placed true"})) << joined(log);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("Fail read ", 0) == 0 && line.find("[broken] data") != std::string::npos;
        })) << joined(log);

        const std::string transcript = fileText(transcriptPath);
        // The good model's two triangles are drawn.
        EXPECT_NE(transcript.find(", 4, 0, 2)"), std::string::npos);
        std::istringstream lines(transcript);
        const std::regex nonFinite("\\b-?(nan|inf)\\b");
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(std::regex_search(line, nonFinite)) << value << ": " << line;
    }
}

} // namespace
} // namespace qm::test
