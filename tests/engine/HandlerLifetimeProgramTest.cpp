// The real program under the sanitizers runs one handler of each kind in turn. Each
// releases its own object and its owner, asks for a game load, a restore and a game over,
// then uses the references it held: every request is refused with its message, nothing
// reaches freed memory, and the game goes on to the next handler.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 120s;

// CASES: a name, arm() that makes the object and sets its handler to strike, and what the
// handler does to its own object (own), its owner (owner) and with the old references (use).
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('life: load ' .. tostring(game:load('town')))
  sendEvent('prepare')
end
function prepare()
  log('life: save ' .. tostring(game:save('slot1')))
  sendEvent('nextCase')
end

CASES = {
  { name = 'global timer',
    arm = function() T = timersAPI:getGlobal():create('g', 0.05); T:setEvent(6, 'strike') end,
    own = function() timersAPI:getGlobal():delete('g') end,
    use = function() log('life: timer ' .. tostring(T.elapsed) .. ' ' .. tostring(T:set(1))) end },
  { name = 'scene timer',
    arm = function() T = timersAPI:get():create('s', 0.05); T.loop = true; T:setEvent(6, 'strike') end,
    own = function() T:stop() end,
    owner = function() C = timersAPI:get(); C:delete('s') end,
    use = function() log('life: core ' .. tostring(C:count()) .. ' ' .. tostring(T.period)) end },
  { name = 'timer release',
    arm = function() T = timersAPI:get():create('r', 0.05); T:setEvent(15, 'strike') end,
    own = function() timersAPI:get():delete('r') end,
    use = function() log('life: released ' .. tostring(T.period)) end },
  { name = 'scene sound end',
    arm = function() S = soundManager:create(0, 's', 'tone'); S:setEvent(14, 'strike'); S:play() end,
    own = function() log('life: own delete ' .. tostring(soundManager:delete(0, 's'))) end,
    use = function() log('life: sound ' .. tostring(S:play()) .. ' ' .. tostring(S:name())) end },
  { name = 'scene sound deleted',
    arm = function() S = soundManager:create(0, 'a', 'tone'); S:setEvent(14, 'strike'); S:play()
      sendEvent('deletePlaying') end,
    use = function() log('life: sound ' .. tostring(S:play())) end },
  { name = 'global sound end',
    arm = function() G = soundManager:gCreate(0, 'g', 'tone'); G:setEvent(14, 'strike'); G:play() end,
    own = function() log('life: own delete ' .. tostring(soundManager:gDelete(0, 'g'))) end,
    use = function() log('life: sound ' .. tostring(G:play())) end },
  { name = 'image movie end',
    arm = function() I = stillframe:create('clip'); I:setEvent(6, 'strike'); I:setVideo('clip') end,
    own = function() stillframe:delete('clip') end,
    owner = function() stillframe:delete(I) end,
    use = function() log('life: image ' .. tostring(I:getName())) end },
  { name = 'progress start',
    arm = function() game.onStartProgress = 'strike'; sendEvent('loadHall') end,
    own = function() game.onStartProgress = '' end },
}
N = 0
function nextCase()
  N = N + 1
  CURRENT = CASES[N]
  if not CURRENT then call('life_done'); return end -- its error message flushes the log
  log('life: ' .. CURRENT.name .. ' armed')
  CURRENT.arm()
end
function deletePlaying()
  log('life: deleted ' .. tostring(soundManager:delete(0, 'a')))
end
function loadHall()
  log('life: hall ' .. tostring(game:load('hall')))
end
function strike(object)
  local c = CURRENT
  if not c or c.struck then return end
  c.struck = true
  log('life: ' .. c.name .. ' handler')
  if c.own then c.own() end
  if c.owner then c.owner() end
  log('life: ' .. c.name .. ' load ' .. tostring(game:load('hall')))
  game:restore('slot1')
  log('life: ' .. c.name .. ' over ' .. tostring(game:gameOver()))
  if c.use then c.use() end
  log('life: ' .. c.name .. ' went on')
  sendEvent('nextCase')
end
)";

const char* const kLoadRefused =
    "Load NOT enabled from this execution point (called from SCENE object event handler), use delayed call instead)";
const char* const kRestoreRefused = "Load SAVED GAME NOT enabled from this execution point (called from SCENE "
                                    "object event handler), use delayed call instead)";
const char* const kOverRefused = "Game over NOT  enabled from this execution point (called from SCENE object event "
                                 "handler), use delayed call instead)";

// Runs the program on a fixed clock with sound in memory until the script calls the missing
// function `last`; the run must end cleanly with no sanitizer report.
void runUntilCalled(ProgramRun& run, const std::string& last, std::vector<std::string>& log)
{
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    run.setEnvironment("QM_SOUND=memory");
    const pid_t pid = run.launch();
    const bool done = run.waitForLog("Can't call undefined script function [" + last + "]", kTimeout);
    ProgramRun::terminate(pid);
    const ProgramExit exit = run.wait(pid, kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << exit.errors;
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.errors.find("Sanitizer"), std::string::npos) << exit.errors;
    EXPECT_EQ(exit.errors.find("runtime error"), std::string::npos) << exit.errors;
    log = run.logMessages();
    ASSERT_TRUE(done) << joined(log);
}

TEST(HandlerLifetimeProgram, HandlersThatReleaseAndReloadUnderAWalkAreRefusedAndTheGameGoesOn)
{
    ProgramRun run;
    run.install(true);
    std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
    const std::string movie = run.native("clip.bik");
    ASSERT_EQ(std::system((std::string(QM_BINARY_DIR) + "/bin/qm-movie --frames 5 --rate 10 " + movie).c_str()), 0);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "life", kScript));
    ASSERT_TRUE(writer.add({".ogg", "effect", "tone", builtFile("demo/sounds/tone.ogg")}));
    ASSERT_TRUE(writer.add({".bik", "movie", "clip", fileBytes(movie), 0, false}));
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "town", "name town\n"));
    for (const char* scene : {"town", "hall"})
        ASSERT_TRUE(run.addSceneLighting(writer, scene));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, "life_done", log));

    EXPECT_TRUE(inOrder(log, {"log():life: load true", "log():life: save true"})) << joined(log);
    for (const char* name : {"global timer", "scene timer", "timer release", "scene sound end",
                             "scene sound deleted", "global sound end", "image movie end", "progress start"}) {
        const std::string c = std::string("log():life: ") + name;
        EXPECT_TRUE(inOrder(log, {c + " armed", c + " handler", kLoadRefused, c + " load false", kRestoreRefused,
                                  kOverRefused, c + " over false", c + " went on"}))
            << name << "\n" << joined(log);
    }
    // Nothing the handlers asked for ran: the only load is the queued one of the hall.
    EXPECT_EQ(countStartingWith(log, "----------------- Finalize current game"), 0u);
    EXPECT_EQ(countStartingWith(log, std::string(35, '-') + " LOAD GAME"), 0u);
    EXPECT_TRUE(inOrder(log, {"log():life: progress start went on", "Success load scene [hall]", "log():life: hall true"}))
        << joined(log);
    EXPECT_TRUE(contains(log, "log():life: deleted true")) << joined(log);
}

// The demo's own layer handler, run when the cursor comes onto the door after Start, asks for a
// restore of a slot it saved and a game over while the scene's cameras are walked.
const char* const kDoorScript = R"(
function onDemoHotspotOver(w)
  local layer = w:getActionLayer()
  log('door: over ' .. layer)
  if layer ~= 'door' or DOOR then return end
  DOOR = true
  log('door: save ' .. tostring(game:save('slot1')))
  game:restore('slot1')
  log('door: over ' .. tostring(game:gameOver()))
  log('door: went on ' .. game.scene .. ' ' .. tostring(w:getActionLayer() ~= nil))
  sendEvent('doorDone')
end
function doorDone() call('door_done') end
)";

TEST(HandlerLifetimeProgram, TheWorldsLayerHandlerOnTheDemosDoorCannotRestore)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 1);
    ASSERT_TRUE(writer.add({".lua", "", "zz_door", std::vector<uint8_t>(kDoorScript, kDoorScript + std::strlen(kDoorScript))}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo001.pak")));
    run.write("input.txt", "3 mouse move 500 275\n8 mouse button 0 down\n12 mouse button 0 up\n");
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, "door_done", log));
    EXPECT_TRUE(inOrder(log, {"log():door: over door", "log():door: save true", kRestoreRefused, kOverRefused,
                              "log():door: over false", "log():door: went on demo_room true"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
