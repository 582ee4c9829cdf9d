// The real program plays a dialog made by qm-mkdata: the script lists the packages'
// dialogs, creates the main dialog and an ordinary one, names its handlers, plays it
// through a voice, a script call and the closing phrase, deletes it and finds its handle
// stale.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Limit handed to both program runs. A run has to end by itself through world:quitGame(), and the
// failure message of exit.exited prints timedOut to tell a run that hit this limit from one that
// ended on a signal.
constexpr auto kTimeout = 90s;

// The counts in the script's log come from here: two labels, three phrases under "intro", one
// under "outro". A script step names its object first, or "-" for none, then a function that is
// called with the prefix dlg_, then an argument. So "script 0.1 hero wave high" reaches dlg_wave
// with "high" and hero, while "script 0 - bye" reaches dlg_bye with "nul" and nil. The knock
// phrase has "-" as its voice but still reports a subtitle start and end, and "#end" reports none.
const char* const kDialog = R"(label intro
phrase hero\hello 0.5
  voice 0 hero
  script 0.1 hero wave high
  look 0 hero auto:head
phrase crate\knock 0.5
  voice 0 -
phrase #end 0
  script 0 - bye
label outro
phrase hero\later
)";

// D is global because the handlers receive just the dialog's name and read the current phrase
// through D. It reads -1 before play, then 1, 2 and 3, and -2 in onFinished. Handlers are assigned
// as strings, so those names must match global functions. After the delete, D answers false and
// nil instead of raising an error, and the main dialog's place is free for demo.outro. Creating
// accepts "DEMO.Intro", yet the dialog is then known as demo.intro, so get with capitals gives nil
// while test in lower case gives true.
const char* const kScript = R"(
function system_reset() end
function onStarted(name) log('dlg: started ' .. name) end
function onPhrase(name) log('dlg: phrase ' .. name .. ' ' .. D.phrase) end
function onSubtitle(name, folder, voice) log('dlg: subtitle ' .. folder .. ' ' .. voice) end
function onSubtitleEnd(name, folder, voice) log('dlg: subtitle end ' .. voice) end
function dlg_wave(name, dialogName, arg, object) log('dlg: wave ' .. name .. ' ' .. dialogName .. ' ' .. arg .. ' ' .. tostring(object)) end
function dlg_bye(name, dialogName, arg, object) log('dlg: bye ' .. arg .. ' ' .. tostring(object)) end
function onFinished(name)
  log('dlg: finished ' .. name .. ' ' .. D.phrase)
  log('dlg: delete ' .. tostring(dlg:delete('demo.intro')) .. ' ' .. tostring(dlg:test('demo.intro')))
  log('dlg: stale ' .. tostring(D:isPlay()) .. ' ' .. tostring(D.phrase))
  log('dlg: main again ' .. tostring(dlg:createMain('demo.outro') ~= nil))
  world:quitGame()
end
function game_start()
  log('dlg: load ' .. tostring(game:load('yard')))
  log('dlg: files ' .. dlg:classof() .. ' ' .. dlg:count() .. ' ' .. dlg:name(1) .. ' ' .. dlg:name(0) .. ' ' .. dlg:name(2))
  log('dlg: labels ' .. dlg:label_count('demo') .. ' ' .. dlg:label_name('demo', 1) .. ' '
      .. dlg:label_name('demo', 3) .. ' ' .. tostring(dlg:label_name('nothing', 1)))
  log('dlg: phrases ' .. dlg:phrase_count('demo.intro') .. ' ' .. dlg:phrase_count('demo.none'))
  D = dlg:createMain('DEMO.Intro')
  log('dlg: second ' .. tostring(dlg:createMain('demo.outro')))
  log('dlg: get ' .. tostring(dlg:get('DEMO.Intro')) .. ' ' .. tostring(dlg:test('demo.intro')))
  local made = dlg:create('DEMO.Outro')
  log('dlg: create ' .. tostring(made ~= nil) .. ' ' .. tostring(dlg:test('demo.outro')) .. ' '
      .. tostring(dlg:get('DEMO.Outro')) .. ' ' .. tostring(dlg:delete('demo.outro')))
  log('dlg: object ' .. D:classof() .. ' ' .. D.phrase .. ' ' .. tostring(D:isPlay()))
  D.onStarted = 'onStarted'
  D.onFinished = 'onFinished'
  D.onPhraseStarted = 'onPhrase'
  D.onSubtitleStarted = 'onSubtitle'
  D.onSubtitleFinished = 'onSubtitleEnd'
  D.dont_restore_camera = true
  log('dlg: alias ' .. tostring(D:alias('crate', 'box', 'none')) .. ' ' .. tostring(D:alias('hero', 'box', 'none')))
  log('dlg: play ' .. tostring(D:play(1)) .. ' ' .. tostring(D:play(1)))
end
)";

// The scene "yard" with the models hero and crate, the dialog "demo" and the script.
void installGame(ProgramRun& run, const char* script)
{
    // The ASSERT_ macros below leave the function with a plain return, so this helper has to
    // return void.
    run.install(true);
    // A fixed step of about 1/60 keeps the phrase lengths and the 0.1 script delay independent of
    // how fast the machine draws frames.
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "dialogs", script));
    // One triangle is enough here: the dialog needs objects it can find by name, not a particular
    // look.
    const char* shape = "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(run.makeData("model", "mh4", "chest", shape))}));
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(run.native("src/chest.mkz"))}));
    // Both objects use the one "chest" model. Their names matter more than the shape, because the
    // voice, script and look steps and the alias calls refer to hero and crate.
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(run.makeData("scene", "ms4", "yard",
                                                   "name yard\nobject hero chest 0 0 0\nobject crate chest 2 0 0\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".dlg", "", "demo", fileBytes(run.makeData("dlg", "dlg", "demo", kDialog))}));
    // The entries above are gathered in the writer, so the package is saved last, once it has
    // everything.
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
}

// Engine messages stand before the script's own line for the same statement, because Lua evaluates
// the arguments of log() before calling it. For example, the refused second createMain reports its
// reason first, and "dlg: second nil" follows.
TEST(DialogProgram, AScriptPlaysAMadeDialogThroughItsPhrases)
{
    ProgramRun run;
    installGame(run, kScript);
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(
        log, {"log():dlg: load true", "Can't get dialog name by invalid index",
              "log():dlg: files DialogDataManager 1 demo INVALID DIALOG INDEX INVALID DIALOG INDEX",
              "Invalid dialog [demo] label [3] index", "log():dlg: labels 2 intro INVALID LABEL INDEX nil",
              "Can't find dialog label [none] in dialog [demo]", "log():dlg: phrases 3 0",
              "Can't create new main scene dialog: Delete old main scene dialog first", "log():dlg: second nil",
              "Can't find game dialog with name [DEMO.Intro]", "log():dlg: get nil true",
              "Can't find game dialog with name [DEMO.Outro]", "log():dlg: create true true nil true",
              "log():dlg: object Dialog -1 false",
              "Can't add dialog alias ([box]->[hero]): alias already used with object [crate]",
              "log():dlg: alias true true", "Dialog[demo.intro]: Can't play: Stop first", "log():dlg: play true false",
              "--------- phrase 1 -------", "log():dlg: started demo.intro", "log():dlg: phrase demo.intro 1",
              "log():dlg: subtitle hero hello", "log():dlg: subtitle end hello",
              "log():dlg: wave demo.intro demo high hero", "log():dlg: phrase demo.intro 2", "log():dlg: subtitle crate knock",
              "log():dlg: subtitle end knock", "log():dlg: phrase demo.intro 3", "log():dlg: bye nul nil", "log():dlg: finished demo.intro -2",
              "log():dlg: delete true false", "Try to use null dialog object", "log():dlg: stale false nil",
              "log():dlg: main again true", "Called exit from script", "Exit"}))
        << joined(log);
    // Kept out of the ordered list so that the test does not fix the moment at which the look step
    // reports its target.
    EXPECT_TRUE(contains(log, "Can't find LOOK object target [auto]. Use auto look target instead")) << joined(log);
}

// The save is made inside the handler of phrase 1, while the dialog is playing. onPhrase saves
// whenever the phrase is 1, so a restore that started phrase 1 again would save and restore over
// and over and never reach onFinished. restoreDialog fetches D anew by name, since the later
// handlers read the phrase through it and the old handle belongs to the time before the restore.
const char* const kSaveScript = R"(
function system_reset() end
function onPhrase(name)
  log('dlg: phrase ' .. name .. ' ' .. D.phrase)
  if D.phrase == 1 then
    log('dlg: save ' .. tostring(game:save('slot1')))
    sendEvent('restoreDialog')
  end
end
function restoreDialog()
  game:restore('slot1')
  D = dlg:get('demo.intro')
  log('dlg: restored ' .. tostring(D ~= nil) .. ' ' .. D.phrase .. ' ' .. D.onFinished .. ' ' .. tostring(D:isPlay()))
end
function onFinished(name)
  log('dlg: finished ' .. name)
  world:quitGame()
end
function game_start()
  log('dlg: load ' .. tostring(game:load('yard')))
  D = dlg:createMain('demo.intro')
  D.onPhraseStarted = 'onPhrase'
  D.onFinished = 'onFinished'
  D:play(1)
end
)";

// The restored line shows four things in turn: the dialog exists, stands at phrase 1, still has
// its handler name and is playing. Phrases 2 and 3 and the quit from onFinished then prove that
// the saved handler names still work.
TEST(DialogProgram, ARestoredDialogGoesOnAfterItsSavedPhrase)
{
    ProgramRun run;
    installGame(run, kSaveScript);
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():dlg: load true", "log():dlg: phrase demo.intro 1", "log():dlg: save true",
                              "log():dlg: restored true 1 onFinished true", "log():dlg: phrase demo.intro 2",
                              "log():dlg: phrase demo.intro 3", "log():dlg: finished demo.intro", "Exit"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
