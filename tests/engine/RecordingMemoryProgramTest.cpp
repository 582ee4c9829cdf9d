// The real program on a recording card, with no transcript file, runs 2,000 frames of a room
// with a sky and overlay images: what it holds after the first 500 frames it still holds, give
// or take what a frame needs, at the end.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 600s;

// The process's peak resident size in kB, as the kernel counts it, at frames 500 and 2,000 of the
// fixed 1/60 s clock.
const char* const kScript = R"(
function system_reset() end
function resident()
  local status = io.open('/proc/self/status'):read('*a')
  return tonumber(string.match(status, 'VmHWM:%s*(%d+)'))
end
function game_start()
  log('memory: load ' .. tostring(game:load('yard')))
  for i = 1, 8 do
    local image = stillframe:create('pic' .. i)
    image:set('menu_button')
    image.x = i * 100
  end
  local early = timersAPI:getGlobal():create('early', 500 / 60); early:setEvent(6, 'early')
  local late = timersAPI:getGlobal():create('late', 2000 / 60); late:setEvent(6, 'late')
end
function early(timer)
  if EARLY then return end
  EARLY = resident()
  log('memory: early')
end
function late(timer)
  if LATE then return end
  LATE = resident()
  log('memory: grew ' .. (LATE - EARLY) .. ' kB')
  log('memory: done')
end
)";

class RecordingMemoryProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordingMemoryProgram, TwoThousandFramesHoldNoMoreThanFiveHundred)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "memory", kScript));
    ASSERT_TRUE(writer.add({".dds", "", "menu_button", builtFile("demo/images/menu_button.dds")}));
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\n"));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default-ffp", "exterior\n"));
    for (const char* image : {"sky_main", "sky_clouds", "sky_fog"})
        ASSERT_TRUE(writer.add({".dds", "", image, builtFile(std::string("demo/images/") + image + ".dds")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    run.setEnvironment(std::string("QM_GFX=") + GetParam());
    // The sanitizer's quarantine of freed memory would count as held.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.setEnvironment(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=0");

    const ProgramExit exit = run.runUntilLogged("log():memory: done", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    EXPECT_EQ(exit.code, 0) << exit;
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(inOrder(log, {"log():memory: load true", "log():memory: early"})) << joined(log);
    const std::string grew = lineAfter(log, "log():memory: grew ");
    ASSERT_FALSE(grew.empty()) << joined(log);
    EXPECT_LT(std::atol(grew.c_str()), 8 * 1024) << grew;
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, RecordingMemoryProgram, ::testing::Values("recording", "recording-fixed"));

} // namespace
} // namespace qm::test
