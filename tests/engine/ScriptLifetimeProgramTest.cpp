// The real program (with one test-only script class) runs a script that keeps a
// timer, a scene's timer core, a sound-like object and the globals across their
// release and a game load: every later call is refused, none reaches freed memory.
// Handlers release what runs them: a timer's "onRelease" loads a game, a scene timer
// releases its scene, a script deletes a playing movie's sound track, and at exit a
// sound's "onStop" deletes another sound.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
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
  D = timersAPI:getGlobal():create('driver', 0.6); D:setEvent(15, 'drive')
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
  H = probe:makeScene('hall'); C = H:create('closer', 0.1); C.loop = true; C:setEvent(6, 'close')
  log('probe: scene stepped ' .. tostring(probe:updateScene(0.35)))
  log('probe: scene gone ' .. tostring(H:count()) .. ' ' .. tostring(C.period) .. ' ' .. closes)
  log('probe: movie ' .. tostring(probe:playMovie('clip')))
  M = timersAPI:getGlobal():create('cut', 0.5); M:setEvent(6, 'cutTrack')
end
closes = 0
function close(timer)
  closes = closes + 1
  log('probe: closing ' .. tostring(probe:releaseScene()))
end
function cutTrack(timer)
  frameBefore = probe:movie()
  log('probe: before ' .. frameBefore)
  log('probe: track deleted ' .. tostring(soundManager:gDelete(2, 'g-auto-sound')))
  W = timersAPI:getGlobal():create('watch', 0.5); W:setEvent(6, 'watch')
end
watches = 0
function watch(timer)
  -- A loaded machine decodes slowly: look again until the next frame shows.
  watches = watches + 1
  if probe:movie() <= frameBefore and watches < 20 then
    W = timersAPI:getGlobal():create('watch' .. watches, 0.5); W:setEvent(6, 'watch')
    return
  end
  log('probe: after ' .. probe:movie())
  probe:stopMovie()
  A = soundManager:gCreate(0, 'a', 'chime'); B = soundManager:gCreate(0, 'b', 'chime')
  A:setEvent(14, 'deleteB')
  log('probe: chimes ' .. tostring(A:play()) .. ' ' .. tostring(B:play()))
  log('probe: done')
  call('probe_done') -- its error message flushes the log
end
function deleteB(sound)
  log('probe: ' .. sound:name() .. ' stops, b deleted ' .. tostring(soundManager:gDelete(0, 'b')))
end
)";

// A file made by one of the engine's tools ("qm-ogg ... <path>").
std::vector<uint8_t> madeBy(ProgramRun& run, const std::string& tool, const std::string& arguments)
{
    const std::string path = run.native("made." + tool);
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/" + tool + " " + arguments + " " + path;
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number after the text in the first log line that starts with it.
int numberAfter(const std::vector<std::string>& log, const std::string& text)
{
    auto line = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    return line == log.end() ? -1 : std::atoi(line->c_str() + text.size());
}

TEST(ScriptLifetimeProgram, ObjectsReleasedUnderTheirHandlersAndHeldAcrossAGameLoad)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
    const std::vector<uint8_t> chime = madeBy(run, "qm-ogg", "--seconds 30 --tone 440");
    const std::vector<uint8_t> track = madeBy(run, "qm-ogg", "--seconds 30 --amplitude 0.3");
    const std::vector<uint8_t> clip = madeBy(run, "qm-movie", "--frames 300 --rate 10");
    ASSERT_FALSE(chime.empty() || track.empty() || clip.empty());
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "probe", kScript));
    ASSERT_TRUE(writer.add({".ogg", "effect", "chime", chime, 0, true}));
    ASSERT_TRUE(writer.add({".ogg", "ambient", "clip", track, 0, true}));
    ASSERT_TRUE(writer.add({".bik", "movie", "clip", clip, 0, false}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [probe_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    EXPECT_EQ(exit.code, 0) << exit;

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():probe: start true 1 5",
                              "Timer: object was released", "Timer: object was released",
                              "log():probe: timer nil nil",
                              "Current scene not selected", "log():probe: loaded -1",
                              "TimerCore: object was released", "TimerCore: object was released",
                              "log():probe: core nil nil",
                              "ProbeSound: object was released", "ProbeSound: object was released",
                              "log():probe: sound nil nil",
                              "log():probe: node 0",
                              "log():probe: globals 0 demo",
                              "log():probe: closing true", "log():probe: scene stepped true",
                              "TimerCore: object was released", "Timer: object was released",
                              "log():probe: scene gone nil nil 1",
                              "log():probe: movie true",
                              "log():probe: track deleted true",
                              "log():probe: chimes true true", "log():probe: done",
                              "log():probe: a stops, b deleted true", "Exit from game."}))
        << ::testing::PrintToString(log);
    // The movie went on without its track, on its own clock.
    const int before = numberAfter(log, "log():probe: before ");
    const int after = numberAfter(log, "log():probe: after ");
    EXPECT_TRUE(contains(log, "log():probe: before " + std::to_string(before) + " with track"));
    EXPECT_TRUE(contains(log, "log():probe: after " + std::to_string(after) + " alone"));
    EXPECT_GT(after, before);
}

} // namespace
} // namespace qm::test
