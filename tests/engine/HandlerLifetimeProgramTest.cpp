// The real program under the sanitizers runs one handler of each kind in turn. Each
// releases its own object and its owner, asks for a game load, a restore and a game over,
// then uses the references it held: every request from a handler the engine calls is refused
// with its message, a queued handler's requests run, nothing reaches freed memory, and the
// game goes on to the next handler.
#include "ProgramRun.h"
#include "WalkData.h"

#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 120s;

// The driver of a table of CASES: the game loads ROOM and saves it, then arms one case
// after another from the queue. The handler a case arms calls strike; room() (when a script
// defines it) makes the room's objects again before a case is armed.
const char* const kDriver = R"(
function system_reset() end
function game_start()
  log('life: load ' .. tostring(game:load(ROOM)))
  sendEvent('prepare')
end
function prepare()
  log('life: save ' .. tostring(game:save('slot1')))
  sendEvent('nextCase')
end
N = 0
function nextCase()
  N = N + 1
  CURRENT = CASES[N]
  if not CURRENT then call('life_done'); return end -- its error message flushes the log
  if room then room() end
  log('life: ' .. CURRENT.name .. ' armed')
  CURRENT.arm()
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
  log('life: ' .. c.name .. ' state ' .. game:state())
  log('life: ' .. c.name .. ' over ' .. tostring(game:gameOver()))
  if c.use then c.use() end
  log('life: ' .. c.name .. ' went on')
  sendEvent('nextCase')
end
)";

// CASES: a name, arm() that makes the object and sets its handler to strike, and what the
// handler does to its own object (own), its owner (owner) and with the old references (use).
const char* const kScript = R"(
ROOM = 'town'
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
    arm = function() S = soundManager:create(0, 's', 'tone'); B = S.blend; S:setEvent(14, 'strike'); S:play() end,
    own = function() log('life: own delete ' .. tostring(soundManager:delete(0, 's'))) end,
    use = function() log('life: sound ' .. tostring(S:play()) .. ' ' .. tostring(S:name()) .. ' ' .. tostring(B:high(0.5))) end },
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
  { name = 'name lookup',
    arm = function() T = timersAPI:getGlobal():create('n', 0.05); T:setEvent(6, 'looked_up') end,
    own = function() timersAPI:getGlobal():delete('n') end },
  { name = 'progress start',
    arm = function() game.onStartProgress = 'strike'; sendEvent('loadHall') end,
    own = function() game.onStartProgress = '' end },
}
-- An undefined handler's name runs the globals' metatable while the engine looks it up.
setmetatable(_G, { __index = function(t, k) if k == 'looked_up' then strike() end end })
function deletePlaying()
  log('life: deleted ' .. tostring(soundManager:delete(0, 'a')))
end
function loadHall()
  log('life: hall ' .. tostring(game:load('hall')))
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

// The rooms of the town tables: "town", and "hall" with only its sky and lights; the tone.
bool addTownAndHall(ProgramRun& run, PackageWriter& writer)
{
    if (!writer.add({".ogg", "effect", "tone", builtFile("demo/sounds/tone.ogg")}) ||
        !run.addData(writer, "scene", "ms4", "town", "name town\n"))
        return false;
    for (const char* scene : {"town", "hall"})
        if (!run.addSceneLighting(writer, scene))
            return false;
    return true;
}

// Runs one script, named `name`, over the town and the hall until it calls `last`.
void runInTownAndHall(const char* name, const char* script, const std::string& last, std::vector<std::string>& log)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, name, script));
    ASSERT_TRUE(addTownAndHall(run, writer));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, last, log));
}

TEST(HandlerLifetimeProgram, HandlersThatReleaseAndReloadUnderAWalkAreRefusedAndTheGameGoesOn)
{
    ProgramRun run;
    run.install(true);
    std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
    const std::string movie = run.native("clip.bik");
    ASSERT_EQ(std::system((std::string(QM_BINARY_DIR) + "/bin/qm-movie --frames 5 --rate 10 " + movie).c_str()), 0);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "life", std::string(kScript) + kDriver));
    ASSERT_TRUE(writer.add({".bik", "movie", "clip", fileBytes(movie), 0, false}));
    ASSERT_TRUE(addTownAndHall(run, writer));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, "life_done", log));

    EXPECT_TRUE(inOrder(log, {"log():life: load true", "log():life: save true"})) << joined(log);
    for (const char* name : {"global timer", "scene timer", "timer release", "scene sound end",
                             "scene sound deleted", "global sound end", "image movie end", "name lookup",
                             "progress start"}) {
        const std::string c = std::string("log():life: ") + name;
        // A refused request changes nothing: the loaded game's state stays 1 (0 while the
        // hall's load that runs the progress handler goes on).
        const std::string state = c + (std::string(name) == "progress start" ? " state 0" : " state 1");
        EXPECT_TRUE(inOrder(log, {c + " armed", c + " handler", kLoadRefused, c + " load false", kRestoreRefused,
                                  state, kOverRefused, c + " over false", c + " went on"}))
            << name << "\n" << joined(log);
    }
    // Nothing the handlers asked for ran: the only load is the queued one of the hall.
    EXPECT_EQ(countStartingWith(log, "----------------- Finalize current game"), 0u);
    EXPECT_EQ(countStartingWith(log, std::string(35, '-') + " LOAD GAME"), 0u);
    EXPECT_TRUE(inOrder(log, {"log():life: progress start went on", "Success load scene [hall]", "log():life: hall true"}))
        << joined(log);
    EXPECT_TRUE(contains(log, "log():life: deleted true")) << joined(log);
    // A sound's envelope is held through the sound.
    EXPECT_TRUE(inOrder(log, {"log():life: scene sound end handler", "Sound: object was released",
                              "Sound: object was released", "Sound: object was released",
                              "log():life: sound nil nil false"}))
        << joined(log);
}

// Handlers reached from a queued call through engine code that goes on after them: a progress
// handler and the edit box's finish that rename their own slot and raise, the edit box's text
// check and a quest condition that delete what is used and ask for a load, a restore and a
// game over. The names are reported as called; the requests are refused, since the engine
// code that called the handler is still on the stack.
const char* const kQueuedScript = R"(
ROOM = 'town'
function loadHall() log('life: hall ' .. tostring(game:load('hall'))) end
function applyEdit() unicode_edit:apply() end
function questAction() log('life: quest action ' .. tostring(quest:action('chest', 'open'))) end
function quest_strike() strike(quest) end
function progress_handler_renamed() game.onStartProgress = string.rep('z', 300); error('boom', 0) end
function finish_handler_renamed() unicode_edit.onFinish = string.rep('z', 300); error('boom', 0) end
function field(name)
  E = stillframe:create(name)
  log('life: edit ' .. tostring(unicode_edit:edit(E, globals:get('player.name'), true)))
end
-- A finalizer the collector runs inside a binding (while it pushes a value) strikes: the
-- collector runs a whole cycle at every allocation (no pause, no step limit) until it has.
function gcStrike()
  if not GC_ARMED then return end
  if debug.getinfo(2, 'S').what ~= 'C' then gcProxy(); return end -- between two statements
  GC_ARMED = false
  strike()
end
function gcProxy() getmetatable(newproxy(true)).__gc = gcStrike end
CASES = {
  { name = 'progress rename',
    arm = function() game.onStartProgress = 'progress_handler_renamed'; sendEvent('loadHall'); sendEvent('nextCase') end },
  { name = 'finish rename',
    arm = function() game.onStartProgress = ''; field('field1'); unicode_edit.onFinish = 'finish_handler_renamed'
      sendEvent('applyEdit'); sendEvent('nextCase') end },
  { name = 'edit check',
    arm = function() unicode_edit.onFinish = ''; field('field2'); unicode_edit.onValidateText = 'strike'; sendEvent('applyEdit') end,
    own = function() stillframe:delete('field2'); log('life: field deleted ' .. tostring(E:getName() == nil)) end,
    use = function() unicode_edit.onValidateText = ''; log('life: edit check ' .. tostring(E:getName())) end },
  { name = 'quest condition',
    arm = function() log('life: quest ' .. tostring(quest:begin('life'))); sendEvent('questAction') end,
    use = function() log('life: quest condition ' .. quest:object()) end },
  { name = 'finalizer',
    arm = function()
      GC_ARMED = true; gcProxy()
      local pause, step = collectgarbage('setpause', 0), collectgarbage('setstepmul', 0)
      for i = 1, 100 do
        if not GC_ARMED then break end
        V = globals:get('player.name')
      end
      collectgarbage('setpause', pause); collectgarbage('setstepmul', step)
      log('life: finalizer binding went on ' .. tostring(V ~= nil))
      if GC_ARMED then GC_ARMED = false; log('life: finalizer never ran'); sendEvent('nextCase') end
    end },
}
)";

TEST(HandlerLifetimeProgram, HandlersUnderAQueuedCallKeepTheirNamesAndCannotLoad)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "life", std::string(kQueuedScript) + kDriver));
    ASSERT_TRUE(addTownAndHall(run, writer));
    ASSERT_TRUE(run.addData(writer, "quest", "quest", "life",
                            "quest life\nobject chest\n  action open\n    case guarded\n      rule\n        if strike\n"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, "life_done", log));

    EXPECT_TRUE(inOrder(log, {"log():life: progress rename armed",
                              "Lua [run progress_handler_renamed()] Exception: ", "Success load scene [hall]",
                              "log():life: hall true", "log():life: finish rename armed", "log():life: edit true",
                              "Lua [run finish_handler_renamed()] Exception: "}))
        << joined(log);
    for (const char* name : {"edit check", "quest condition", "finalizer"}) {
        const std::string c = std::string("log():life: ") + name;
        EXPECT_TRUE(inOrder(log, {c + " armed", c + " handler", kLoadRefused, c + " load false", kRestoreRefused,
                                  kOverRefused, c + " over false", c + " went on"}))
            << name << "\n" << joined(log);
    }
    EXPECT_TRUE(inOrder(log, {"log():life: finalizer went on", "log():life: finalizer binding went on true"}))
        << joined(log);
    EXPECT_TRUE(inOrder(log, {"log():life: edit check handler", "log():life: field deleted true",
                              "log():life: edit check nil", "log():life: quest condition armed", "log():life: quest true",
                              "log():life: quest condition chest"}))
        << joined(log);
    // The only load is the queued one of the hall.
    EXPECT_EQ(countStartingWith(log, "Success load scene"), 2u); // the town, then the hall
    EXPECT_EQ(countStartingWith(log, "----------------- Finalize current game"), 0u);
    EXPECT_EQ(countStartingWith(log, std::string(35, '-') + " LOAD GAME"), 0u);
}

// The records `call` runs are the calling script going on: from a start-up function and from a
// queued call at the safe point, two calls deep, they load, restore and end the game.
const char* const kCallScript = R"(
function system_reset() end
function game_start()
  call('loadRoom')
  log('calls: started in ' .. game.scene)
  sendEvent('queued')
end
function loadRoom() log('calls: town ' .. tostring(game:load('town'))) end
function queued()
  log('calls: save ' .. tostring(game:save('slot1')))
  call('inner')
  log('calls: queued went on in ' .. game.scene)
  sendEvent('finish')
end
function inner() call('innermost') end
function innermost()
  log('calls: hall ' .. tostring(game:load('hall')) .. ' ' .. game.scene)
  game:restore('slot1')
  log('calls: restored ' .. game:state() .. ' ' .. game.scene)
  log('calls: over ' .. tostring(game:gameOver()))
end
function finish() call('calls_done') end
)";

TEST(HandlerLifetimeProgram, TheCallsOfAStartUpFunctionOrAQueuedCallMayLoadRestoreAndEndTheGame)
{
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runInTownAndHall("calls", kCallScript, "calls_done", log));

    // Start-up code is told that it loads outside a queued call, and loads.
    EXPECT_TRUE(inOrder(log, {kLoadRefused, "Success load scene [town]", "log():calls: town true",
                              "log():calls: started in town", "log():calls: save true", "Success load scene [hall]",
                              "log():calls: hall true hall", std::string(35, '-') + " LOAD GAME",
                              "log():calls: restored 1 town", "----------------- Finalize current game",
                              "log():calls: over true", "log():calls: queued went on in "}))
        << joined(log);
    EXPECT_EQ(countStartingWith(log, kLoadRefused), 1u) << joined(log);
    EXPECT_EQ(countStartingWith(log, kRestoreRefused), 0u) << joined(log);
    EXPECT_EQ(countStartingWith(log, kOverRefused), 0u) << joined(log);
}

// A game over runs as one step: the calls queued before it and by the handlers it runs (a
// global sound's onStop) wait for the frame's dispatch, where they may load and end the game.
const char* const kOverScript = R"(
function system_reset() end
function game_start()
  log('over: load ' .. tostring(game:load('town')))
  G = soundManager:gCreate(0, 'g', 'tone'); G:setEvent(14, 'stopped'); G:play()
  sendEvent('queued', 'first')
  OVER = true
  log('over: over ' .. tostring(game:gameOver()))
  OVER = false
end
function stopped()
  log('over: stopped ' .. tostring(OVER))
  sendEvent('queued', 'stop')
end
function queued(from)
  log('over: queued ' .. from .. ' ' .. tostring(OVER))
  if from == 'stop' then call('over_done'); return end
  log('over: hall ' .. tostring(game:load('hall')))
  log('over: nested over ' .. tostring(game:gameOver()))
end
)";

TEST(HandlerLifetimeProgram, AGameOverRunsNoQueuedCallInsideItself)
{
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runInTownAndHall("over", kOverScript, "over_done", log));

    const std::string finalize = "----------------- Finalize current game ----------------------";
    const std::string finalized = "------------ Current game successfully finalized -------------";
    EXPECT_TRUE(inOrder(log, {"log():over: load true", kOverRefused, finalize, "log():over: stopped true", finalized,
                              "log():over: over true", "log():over: queued first false", "Success load scene [hall]",
                              "log():over: hall true", finalize, finalized, "log():over: nested over true",
                              "log():over: queued stop false"}))
        << joined(log);
    EXPECT_EQ(countStartingWith(log, "log():over: queued"), 2u) << joined(log);
    EXPECT_EQ(countStartingWith(log, finalize), 2u) << joined(log);
}

// The room "yard": the model crate with a position controller, the sprite screen, the light
// torch, a placed particle and the walker, who walks the grid to a waypoint through the trigger
// box "gate", made again by room() when a case took them. Under a walk (a quest call, an
// image's effect, the edit box's finish, a timer) the load, restore and game over are refused;
// a queued handler (a button's, a dialog's, a trigger's, a walk's end) runs them, and what it
// held of the room is refused after.
const char* const kRoomScript = R"(
ROOM = 'yard'
function room()
  if game.scene ~= 'yard' then log('life: room ' .. tostring(game:load('yard'))) end
  O = world:object('crate'); if not O:control() then O:add_control('Position') end; CTL = O:control()
  SP = world:sprite('hall'); L = probe:light('yard.torch')
  P = world:particle('fire') or probe:placeParticle('fire', 'flame')
  V = globals:get('demo.ticks')
  actions.screen = 'main'
end
function held(c)
  log('life: ' .. c.name .. ' object ' .. tostring(O:element_count()) .. ' ' .. tostring(CTL:stay()))
  log('life: ' .. c.name .. ' room ' .. tostring(SP:element_count()) .. ' ' .. tostring(L:hide()) .. ' '
      .. tostring(P.pause))
  log('life: ' .. c.name .. ' lists ' .. morphs:count() .. ' ' .. animations:count() .. ' ' .. tostring(V.value) .. ' '
      .. tostring(actions:layer_count()))
end
function quest_strike() strike(quest) end
function applyEdit() unicode_edit:apply() end
CASES = {
  { name = 'quest call',
    arm = function() quest:begin('life'); quest:event('strike'); quest:run() end,
    use = function() log('life: quest call test ' .. tostring(quest:test())) end },
  { name = 'image effect',
    arm = function() I = stillframe:create('fx'); F = I.frame; K = I.color
      I:setEvent(6, 'strike'); I:setEffect(1, 0.1) end,
    own = function() stillframe:delete('fx') end,
    use = function() log('life: image effect ' .. tostring(I:getName())) end },
  { name = 'edit finish',
    arm = function() E = stillframe:create('field'); unicode_edit.onFinish = 'strike'
      log('life: edit ' .. tostring(unicode_edit:edit(E, globals:get('player.name'), true)))
      X = timersAPI:getGlobal():create('enter', 0.05); X:setEvent(6, 'applyEdit') end,
    own = function() unicode_edit.onFinish = ''; stillframe:delete('field') end,
    owner = function() stillframe:delete('fx') end,
    use = function() unicode_edit:apply(); log('life: edit finish ' .. tostring(E:getName())) end },
  { name = 'object timer',
    arm = function() H = world:object('hero'); H:add_control('Position'); HC = H:control()
      T = timersAPI:getGlobal():create('objs', 0.05); T:setEvent(6, 'strike') end,
    own = function() timersAPI:getGlobal():delete('objs') end,
    owner = function() log('life: deleted ' .. tostring(probe:deleteModel('hero'))) end,
    use = function() log('life: object timer hero ' .. tostring(H:element_count()) .. ' ' .. tostring(HC:stay()))
      log('life: parts ' .. tostring(F.x) .. ' ' .. tostring(K.r)); held(CURRENT) end },
  { name = 'button action',
    arm = function() input.button.onAction = 'strike' end,
    own = function() input.button.onAction = '' end,
    use = function() log('life: button ' .. input.button:classof() .. ' ' .. input.cursor:classof()); held(CURRENT) end },
  { name = 'dialog finished',
    arm = function() D = dlg:create('life.talk'); D.onFinished = 'strike'; D:play(1) end,
    own = function() log('life: dialog deleted ' .. tostring(dlg:delete('life.talk'))) end,
    use = function() log('life: dialog finished playing ' .. tostring(D:isPlay())); held(CURRENT) end },
  { name = 'trigger enter',
    arm = function() trigger.onEnter = 'strike'; log('life: gate ' .. tostring(trigger:enable('gate', true)))
      W = world:object('walker'); W:add_control('character'); WC = W:control(); WC:go2waypoint('aim_far') end,
    own = function() trigger.onEnter = ''; log('life: gate off ' .. tostring(trigger:enable('gate', false))) end,
    owner = function() log('life: deleted ' .. tostring(probe:deleteModel('walker')) .. ' ' .. trigger:count('gate')) end,
    use = function() log('life: trigger enter ' .. tostring(trigger:count('gate')) .. ' '
      .. tostring(W:element_count()) .. ' ' .. tostring(WC:isRun())); held(CURRENT) end },
  { name = 'controller move done',
    arm = function() W = world:object('walker'); W:add_control('character'); WC = W:control()
      log('life: walk ' .. tostring(WC:go2waypoint('aim_near')) .. ' ' .. tostring(WC:setEvent('onmovedone', 'strike'))) end,
    own = function() log('life: control none ' .. tostring(W:add_control('none')) .. ' ' .. tostring(WC:isRun())) end,
    owner = function() log('life: deleted ' .. tostring(probe:deleteModel('walker'))) end,
    use = function() log('life: controller move done ' .. tostring(WC:isRun()) .. ' ' .. tostring(W:element_count()))
      held(CURRENT) end },
}
)";

const char* const kTalk = "label talk\nphrase hero\\hello 0.1\n  voice 0 -\nphrase #end 0\n";

// A case of the table: the lines its handler logs as it releases (before its load) and
// as it uses what it held (after its game over).
struct RoomCase {
    const char* name;
    bool queued; // the handler runs from the queue: its load, restore and game over run
    std::vector<std::string> released;
    std::vector<std::string> used;
};

TEST(HandlerLifetimeProgram, EveryRoomClassesHandlersReleaseAndReloadUnderAWalkOrQueued)
{
    const std::vector<std::string> roomGone = {"Object: object was released", "Controller: object was released",
                                               "Sprite: object was released", "Light: object was released",
                                               "Particle: object was released"};
    const std::vector<RoomCase> cases = {
        {"quest call", false, {}, {"log():life: quest call test true"}},
        // An image and a timer cannot delete themselves in their own handlers.
        {"image effect", false,
         {"**DELETING IGNORED** Image cannot delete self [fx] inside event handler. Delete method must be in "
          "'release' method."},
         {"log():life: image effect fx"}},
        {"edit finish", false, {}, {"Image: object was released", "log():life: edit finish nil"}},
        // The image's frame and colour went with the image the last case deleted.
        {"object timer", false,
         {"Timer Core remove_element(): Timer 'objs' CAN'T delete inside self event handler [strike]",
          "log():life: deleted true"},
         {"Object: object was released", "Controller: object was released", "log():life: object timer hero nil nil",
          "Frame: object was released", "Color: object was released", "log():life: parts nil nil",
          "log():life: object timer object 1 ", "log():life: object timer room 2 ", "log():life: object timer lists 0 2 "}},
        {"button action", true, {}, {"log():life: button InputButton InputCursor"}},
        {"dialog finished", true, {"log():life: dialog deleted true"}, {"Try to use null dialog object",
                                                                          "log():life: dialog finished playing false"}},
        // The body that moved through the gate, deleted inside it, leaves it.
        {"trigger enter", true, {"log():life: gate off true", "log():life: deleted true 0"},
         {" Can't find trigger with name [gate]", "Object: object was released", "Controller: object was released",
          "log():life: trigger enter 0 nil nil"}},
        // The controller replaced in its own handler is refused at once.
        {"controller move done", true,
         {"Controller: object was released", "log():life: control none true nil", "log():life: deleted true"},
         {"Controller: object was released", "Object: object was released",
          "log():life: controller move done nil nil"}},
    };

    ProgramRun run;
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "life", std::string(kRoomScript) + kDriver));
    const char* shape = "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
    ASSERT_TRUE(run.addData(writer, "model", "mh4", "chest", shape));
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(run.native("src/chest.mkz"))}));
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard",
                            "name yard\nobject hero chest 0 0 0\nobject crate chest 2 0 0\nsprite hall screen 0 0 0\n"
                            "light point torch 2 0 1 0 colour 1 0.5 0\nobject walker person 1.5 0 1.5\n"));
    ASSERT_TRUE(run.addData(writer, "model", "mh4", "person", std::string(shape) + " bone root motion\n"));
    ASSERT_TRUE(writer.add({".mkz", "", "person", fileBytes(run.native("src/person.mkz"))}));
    ASSERT_TRUE(writer.add({".ani4", "", "walk", fileBytes(run.makeData("anim", "ani4", "walk", rootTrack(true)))}));
    ASSERT_TRUE(writer.add({".ani4", "", "idle", fileBytes(run.makeData("anim", "ani4", "idle", rootTrack(false)))}));
    ASSERT_TRUE(run.addData(writer, "adb", "adb", "person",
                            "name person\nrule 0 * 0,1 * 0 *\nitem idle 26 0.2 100\nrule 0 * 2,3 * 0 *\n"
                            "item walk 26 0.2 100 loop\n"));
    for (const auto& [name, text] :
         {std::pair<const char*, const char*>{"yard", "rigit mesh ground flags static material stone\n"
                                                     "vertex -20 0 -20\nvertex 20 0 -20\nvertex -20 0 20\n"
                                                     "vertex 20 0 20\ntriangle 0 2 1\ntriangle 1 2 3\n"},
          {"person", "rigit capsule body 1.2 0.3 group 2 material flesh flags controller\n"}}) {
        ASSERT_TRUE(run.addData(writer, "physics", "fh4", name, text));
        ASSERT_TRUE(writer.add({".fkz", "", name, fileBytes(run.native(std::string("src/") + name + ".fkz"))}));
    }
    KzPose_Point aimNear, aimFar;
    KzPose_Trigger gate;
    ASSERT_TRUE(run.addData(writer, "wp", "wp", "yard",
                            waypointText(aimNear, "aim_near", 3.5f, 0, 1.5f) +
                                waypointText(aimFar, "aim_far", 10.5f, 0, 1.5f) +
                                waypointText(gate, "gate", 6.0f, 1.0f, 1.5f)));
    ASSERT_TRUE(run.addData(writer, "grid", "grid", "grid_yard", "lattice 12 10\ncell 1\n"));
    ASSERT_TRUE(run.addData(writer, "sprite", "mh4", "screen",
                            "sprite background plate 0 0 1024 768 0.9\nsprite door door 100 200 64 128 0.5\n"));
    ASSERT_TRUE(run.addData(writer, "effect", "effect", "flame", "name flame\nmax 20\nlayer sparks\n  lifetime 1\n"));
    ASSERT_TRUE(run.addData(writer, "dlg", "dlg", "life", kTalk));
    ASSERT_TRUE(run.addData(writer, "quest", "quest", "life", "quest life\nevent strike\n  call strike\n"));
    ASSERT_TRUE(run.addData(writer, "actions", "as", "yard",
                            "screen main\ngrid door\norder 5\nhelp.x 0\nhelp.y 0\ncolor.r 1\ncolor.g 0\ncolor.b 0\n"
                            "flags 0\nrect 0 0 255 191\n"));
    for (const char* scene : {"yard", "hall"})
        ASSERT_TRUE(run.addSceneLighting(writer, scene));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    // The left button goes down and up every 40 frames: the button case answers the first
    // press after it is armed.
    std::string clicks;
    for (int frame = 40; frame < 40000; frame += 40)
        clicks += std::to_string(frame) + " mouse button 0 down\n" + std::to_string(frame + 4) + " mouse button 0 up\n";
    run.write("input.txt", clicks);
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    std::vector<std::string> log;
    ASSERT_NO_FATAL_FAILURE(runUntilCalled(run, "life_done", log));

    for (const RoomCase& room : cases) {
        const std::string c = std::string("log():life: ") + room.name;
        std::vector<std::string> expected = {c + " armed", c + " handler"};
        expected.insert(expected.end(), room.released.begin(), room.released.end());
        if (room.queued)
            expected.insert(expected.end(), {c + " load true", c + " over true"});
        else
            expected.insert(expected.end(),
                            {kLoadRefused, c + " load false", kRestoreRefused, kOverRefused, c + " over false"});
        expected.insert(expected.end(), room.used.begin(), room.used.end());
        if (room.queued) // what the handler held of the room went with the load
            expected.insert(expected.end(), roomGone.begin(), roomGone.end());
        expected.push_back(c + " went on");
        EXPECT_TRUE(inOrder(log, expected)) << room.name << "\n" << joined(log);
    }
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
