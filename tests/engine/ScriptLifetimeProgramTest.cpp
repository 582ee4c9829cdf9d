// The real program (with one test-only script class) runs a script that keeps a
// timer, a scene's timer core, a sound-like object and the globals across their
// release and a game load: every later call is refused, none reaches freed memory.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s; // the sanitizers make the start slow, more so on a busy two-core machine

const char* const kScript = R"(
function system_reset() end
function nothing(timer) end
function game_start()
  SAVED = probe:save()
  T = timersAPI:getGlobal():create('short', 0.2); T:setEvent(6, 'nothing')
  D = timersAPI:getGlobal():create('driver', 0.6); D:setEvent(6, 'drive')
  S = probe:makeScene('room'); S:create('inside', 30)
  SND = probe:makeSound('bell')
  G = globals
  V = globals:get('demo.ticks')
  V.value = 5
  log('probe: start ' .. tostring(SND:play()) .. ' ' .. S:count() .. ' ' .. V.value)
end
function drive(timer)
  log('probe: timer ' .. tostring(T.elapsed) .. ' ' .. tostring(T:set(1)))
  log('probe: loaded ' .. probe:load())
  log('probe: core ' .. tostring(S:count()) .. ' ' .. tostring(S:get('inside')))
  log('probe: sound ' .. tostring(SND:play()) .. ' ' .. tostring(SND.id))
  log('probe: node ' .. tostring(V.value))
  log('probe: globals ' .. tostring(G:get('demo.ticks').value) .. ' ' .. G:get('system.game_name').value)
  log('probe: done')
  call('probe_done') -- its error message flushes the log
end
)";

std::vector<uint8_t> builtFile(const std::string& relative)
{
    std::ifstream in(std::string(QM_BINARY_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ScriptLifetimeProgram, ObjectsHeldAcrossTheirReleaseAndAGameLoadAreRefused)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    const std::string source = kScript;
    ASSERT_TRUE(writer.add({".lua", "", "probe", std::vector<uint8_t>(source.begin(), source.end())}));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", builtFile("demo/text/globals.ptxt4")}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [probe_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():probe: start true 1 5",
                              "Timer: object was released", "Timer: object was released",
                              "log():probe: timer nil nil",
                              "Current scene not selected", "log():probe: loaded -1",
                              "TimerCore: object was released", "TimerCore: object was released",
                              "log():probe: core nil nil",
                              "ProbeSound: object was released", "ProbeSound: object was released",
                              "log():probe: sound nil nil",
                              "Variable: object was released", "log():probe: node nil",
                              "log():probe: globals 0 demo", "log():probe: done", "Exit from game."}))
        << ::testing::PrintToString(log);
}

} // namespace
} // namespace qm::test
