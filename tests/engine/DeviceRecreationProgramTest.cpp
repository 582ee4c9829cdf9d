// The real program loses its graphics device with a room loaded (a skinned model, an overlay
// image, a movie image, bloom on): the device is re-created, everything comes back on the
// new one and the frames after draw the room, on each backend.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  game.onFinishReload = 'reloaded'
  log('device: load ' .. tostring(game:load('yard')))
  PIC = stillframe:create('pic')
  log('device: image ' .. tostring(PIC:set('menu_button')))
  CLIP = stillframe:create('clip')
  log('device: video ' .. tostring(CLIP:setVideo('clip')))
  local t = timersAPI:getGlobal():create('lose', 0.2); t:setEvent(6, 'lose')
end
function lose(timer)
  if LOST then return end
  LOST = true
  log('device: lost ' .. tostring(probe:loseDevice()))
end
function reloaded()
  log('device: reloaded')
  local t = timersAPI:getGlobal():create('after', 0.2); t:setEvent(6, 'after')
end
function after(timer)
  if DONE then return end
  DONE = true
  call('device_done') -- its error message flushes the log
end
)";

// Its stream carries blend weights: the fixed-function card gives each object a skinned copy.
const char* const kSkinned = "source 0 0 0\n"
                             "element body\n kind 5\n vertex -1 0 0 0 0\n vertex 1 0 0 1 0\n vertex 0 2 0 0 1\n"
                             " triangle 0 1 2\n bone root\n bone arm\n";

std::vector<uint8_t> movie(ProgramRun& run)
{
    const std::string path = run.native("clip.bik");
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/qm-movie --frames 30 --rate 10 " + path;
    return std::system(command.c_str()) == 0 ? fileBytes(path) : std::vector<uint8_t>{};
}

std::vector<std::string> transcriptLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DeviceRecreationProgram, ALoadedRoomComesBackOnTheNewDeviceAndDraws)
{
    for (const char* backend : {"recording", "recording-fixed", "opengl"}) {
        SCOPED_TRACE(backend);
        ProgramRun run;
        run.install(true, "quenmire_probe");
        std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
        std::ofstream(run.native("bin/game.ini"), std::ios::app) << "\n[video]\npp_bloom = yes\n";
        const std::vector<uint8_t> clip = movie(run);
        ASSERT_FALSE(clip.empty());
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, "device", kScript));
        ASSERT_TRUE(writer.add({".bik", "movie", "clip", clip, 0, false}));
        ASSERT_TRUE(writer.add({".dds", "", "menu_button", builtFile("demo/images/menu_button.dds")}));
        const std::string hero = run.makeData("model", "mh4", "hero", kSkinned);
        ASSERT_TRUE(writer.add({".mh4", "", "hero", fileBytes(hero)}));
        ASSERT_TRUE(writer.add({".mkz", "", "hero", fileBytes(hero.substr(0, hero.size() - 3) + "mkz")}));
        ASSERT_TRUE(writer.add(
            {".ms4", "", "yard", fileBytes(run.makeData("scene", "ms4", "yard", "name yard\nobject hero hero 0 0 5\n"))}));
        ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
        // The fixed-function card reads the light set made for it.
        ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default-ffp", "exterior\n diffuse 255 128 0\n"));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
        run.setEnvironment(std::string("QM_GFX=") + backend);
        run.setEnvironment("QM_GFX_TRANSCRIPT=" + run.native("transcript.txt"));

        const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [device_done]", kTimeout);
        ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << exit.errors;
        EXPECT_EQ(exit.code, 0) << exit.errors;

        const std::vector<std::string> log = run.logMessages();
        EXPECT_TRUE(inOrder(log, {"log():device: load true", "log():device: image true", "log():device: video true",
                                  "log():device: lost true", "log():device: reloaded"}))
            << joined(log);
        // Made at the start and once more after the loss.
        EXPECT_EQ(countStartingWith(log, "Screen ["), 2u) << joined(log);
        // Skinned copies go straight to the pool that takes them.
        EXPECT_EQ(countStartingWith(log, "Failed allocate vertex stream"), 0u) << joined(log);
        if (std::string(backend) == "opengl")
            continue;
        // The room is drawn on the new device.
        const std::vector<std::string> calls = transcriptLines(run.native("transcript.txt"));
        size_t drawsAfter = 0;
        for (const std::string& line : calls) {
            if (line.rfind("factory.createDevice(", 0) == 0)
                drawsAfter = 0;
            drawsAfter += line.rfind("drawIndexedPrimitive(", 0) == 0 ? 1 : 0;
        }
        EXPECT_GT(drawsAfter, 0u);
    }
}

} // namespace
} // namespace qm::test
