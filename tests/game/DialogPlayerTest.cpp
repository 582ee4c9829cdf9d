// The dialog player on a fixed clock: events of a whole run, phrase timing, stop, skip and
// interruption, the commands through a test host, aliases and looks, the saved state.
#include "SceneDataFixture.h"
#include "DialogTestHost.h"
#include "core/stream/MemoryStream.h"
#include "game/Dialog.h"
#include "game/DialogDataManager.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace qm {
namespace {

using test::Bytes;
using Events = std::vector<std::string>;

// The payload is created only when text is given, so a null text leaves the command as bare as it
// was constructed. Kind 2 is the string payload. The type numbers show their effect in the
// expected logs and host calls, for example 2 as [voice], 3 as [anim] and 9 as [look].
DialogCommand command(uint32_t type, float delay, std::string object, const char* text = nullptr)
{
    DialogCommand c;
    c.type = type;
    c.delay = delay;
    c.object = std::move(object);
    if (text) {
        c.data = KzDialogCommandData::create(2);
        c.data->setFromText(text);
    }
    return c;
}

// delay is the phrase's own pause, separate from the delays of its commands. skip is a second
// command list that runs when dialog->skip() interrupts the phrase; left empty, skip() warns and
// goes on.
DialogPhrase phrase(std::string name, float delay, std::vector<DialogCommand> commands = {},
                    std::vector<DialogCommand> skip = {})
{
    DialogPhrase p;
    p.name = std::move(name);
    p.delay = delay;
    p.commands = std::move(commands);
    p.skip = std::move(skip);
    return p;
}

// Tests build a dialog with load(), start it with dialog->play(n) and then move it with at() or
// run(). Nothing advances between those calls, so each expectation describes the state after a
// known step. What the dialog did is read back from host.events, host.calls and the log.
class DialogPlayerTest : public test::SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        // The repository becomes current before the scene is built and stays so until dialog and
        // scene are gone, so both live entirely within it.
        ObjectRepository::setCurrent(&repository);
        scene = std::make_unique<Scene>("room");
    }
    void TearDown() override
    {
        // Tear down in order of dependence: the dialog was created from the scene and from data
        // held by dialogs, so it goes first, and the data is released last.
        dialog.reset();
        scene.reset();
        dialogs.releaseAll();
        ObjectRepository::setCurrent(nullptr);
        SceneDataFixture::TearDown();
    }

    // The dialog "talk" of a package holding the label "main" (and "closing" when given),
    // and a dialog of the label playing with every handler named.
    void load(std::vector<DialogPhrase> phrases, const char* labelName = "main",
              std::vector<DialogPhrase> closing = {})
    {
        // The test data goes through the real writer and a package instead of straight into a
        // Dialog, so the player sees what the reader makes of it. The push order of the labels
        // doesn't matter, since the writer sorts them by name.
        KzDialogData data;
        // Both labels are written each time. Without closing phrases the package still holds a
        // "closing" label, just an empty one.
        for (auto* list : {&phrases, &closing}) {
            DialogLabel label;
            label.name = list == &phrases ? labelName : "closing";
            label.phrases = std::move(*list);
            data.labels.push_back(std::move(label));
        }
        MemoryStream file(true);
        ASSERT_GT(data.write(file), 0);
        // Labels still held when KzDialogData is destroyed are reported in the log, so they are
        // released before data leaves the scope.
        data.releaseObjects();
        // this-> is needed because the local stream named file hides the fixture's file() method.
        ASSERT_TRUE(build({this->file(".dlg", "talk", std::vector<uint8_t>(file.data(), file.data() + file.size()))}));
        // This asks for "main" whatever labelName was, so another name in load() yields a dialog
        // whose label doesn't exist.
        play("main");
    }
    // Creates a fresh dialog on the label without starting it; a test still has to call
    // dialog->play(). A label absent from the data is accepted here and shows up at the first
    // update.
    void play(const char* label)
    {
        dialog.reset(KzDialogData::createDialog(dialogs.findOrCreate("talk"), *scene, label));
        ASSERT_TRUE(dialog);
        // Indexed by the dialog event number, so the order here must match it: DIALOG_STARTED is 0
        // and DIALOG_SUBTITLE_STARTED is 4. A new event needs a name in this array as well,
        // because the loop runs to DIALOG_EVENT_COUNT.
        const char* names[] = {"started", "finished", "phraseStarted", "phraseFinished", "subStarted", "subFinished"};
        for (size_t i = 0; i < DIALOG_EVENT_COUNT; ++i)
            dialog->handlers[i] = names[i];
        // Drops the events of an earlier dialog, so a test that calls play() twice counts those of
        // the second alone.
        host.events.clear();
    }
    // One fixed step at the game time.
    void at(double time)
    {
        host.step.game.time = time;
        dialog->update(host.step);
    }
    // The time is summed in floating point, so the last step may fall just short of to. Leave a
    // margin of a few steps behind the moment a test waits for.
    void run(double from, double to, double step = 1.0 / 60.0)
    {
        for (double t = from; t <= to; t += step)
            at(t);
    }
    Events eventsMatching(const std::string& prefix) const
    {
        // rfind with start position 0 can match at the very beginning only, which makes it a
        // prefix test.
        Events out;
        for (const std::string& e : host.events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    bool called(const std::string& call) const
    {
        return std::find(host.calls.begin(), host.calls.end(), call) != host.calls.end();
    }

    test::DialogTestHost host;
    ObjectRepository repository;
    DialogDataManager dialogs{db, context};
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Dialog> dialog;
};

TEST_F(DialogPlayerTest, PlaysThreePhrasesWithTheirEventsInOrder)
{
    load({phrase("a\\1", 0.5f), phrase("a\\2", 0.5f), phrase("a\\3", 0.5f)});
    EXPECT_STREQ(dialog->displayName(), "talk.main");
    EXPECT_STREQ(dialog->name(), "talk.main"); // the saved object name keeps the label
    ASSERT_TRUE(dialog->play(1));
    // Three pauses of 0.5 s take 1.5 s, plus a few steps because a phrase starts on a later step
    // than the one that ended its predecessor. 3 s leaves ample room.
    run(0.0, 3.0);
    EXPECT_EQ(host.events, (Events{"Dialog.onStarted started talk.main", "Dialog.onPhraseStarted phraseStarted talk.main",
                                   "Dialog.onPhraseFinished phraseFinished talk.main",
                                   "Dialog.onPhraseStarted phraseStarted talk.main",
                                   "Dialog.onPhraseFinished phraseFinished talk.main",
                                   "Dialog.onPhraseStarted phraseStarted talk.main",
                                   "Dialog.onPhraseFinished phraseFinished talk.main",
                                   "Dialog.onFinished finished talk.main"}));
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_TRUE(logged("--------- phrase 3 -------"));
    // A finished dialog plays again; a playing one refuses, and phrases count from 1: a
    // phrase below 1 is refused before onStarted, since onFinished would never follow.
    const size_t posted = host.events.size();
    for (int32_t below : {0, -3}) {
        EXPECT_FALSE(dialog->play(below));
        EXPECT_TRUE(logged("Dialog[talk.main]: Can't play phrase " + std::to_string(below) + ": phrases start at 1"));
    }
    EXPECT_EQ(host.events.size(), posted);
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_TRUE(dialog->play(2));
    EXPECT_FALSE(dialog->play(1));
    EXPECT_TRUE(logged("Dialog[talk.main]: Can't play: Stop first"));
}

TEST_F(DialogPlayerTest, PhraseEndsAfterItsPauseOnTheGameClock)
{
    load({phrase("a\\1", 2.0f), phrase("a\\2", 0.0f)});
    dialog->play(1);
    at(10.0); // starts phrase 1: its end is 2 s after this step
    // The end time is 10 + 2 = 12, and the phrase is still running exactly then. The clock has to
    // pass the end, as it does at 12.01.
    at(12.0);
    EXPECT_EQ(eventsMatching("Dialog.onPhraseFinished").size(), 0u);
    at(12.01);
    EXPECT_EQ(eventsMatching("Dialog.onPhraseFinished").size(), 1u);
    at(12.02); // phrase 2 starts; with pause 0 it ends once the clock moves
    at(12.02);
    at(12.02);
    EXPECT_EQ(eventsMatching("Dialog.onPhraseFinished").size(), 1u);
    at(12.03);
    EXPECT_EQ(eventsMatching("Dialog.onPhraseFinished").size(), 2u);
}

// A start time of 0 is a valid time and must not be mistaken for "not started yet", or the second
// step at 0 would start the phrase again.
TEST_F(DialogPlayerTest, APhraseStartingAtClockZeroStartsOnce)
{
    load({phrase("a\\1", 1.0f)});
    dialog->play(1);
    at(0.0);
    at(0.0);
    EXPECT_EQ(eventsMatching("Dialog.onPhraseStarted").size(), 1u);
}

TEST_F(DialogPlayerTest, StopFinishesOrPlaysTheClosingPhrase)
{
    // "main" has no "#end" phrase, so stop() finishes it inside the call, without another update.
    // "closing" ends with one, so stop() jumps from phrase 1 to phrase 3 and the dialog goes on
    // playing.
    load({phrase("a\\1", 5.0f), phrase("a\\2", 5.0f)}, "main",
         {phrase("a\\1", 5.0f), phrase("a\\2", 5.0f), phrase("#end", 0.0f, {command(8, 0.0f, "", "bye")})});
    dialog->play(1);
    at(0.1);
    EXPECT_TRUE(dialog->stop());
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_EQ(host.events.back(), "Dialog.onFinished finished talk.main");
    EXPECT_FALSE(dialog->stop());
    EXPECT_TRUE(logged("Can't stop dialog: play first"));

    play("closing");
    dialog->play(1);
    at(0.1);
    EXPECT_TRUE(dialog->stop());
    // While playing, playState() is the number of the current phrase, here the closing one. Until
    // that is over, both stop() and skip() are refused, so it can't be cut short or started twice.
    EXPECT_EQ(dialog->playState(), 3);
    EXPECT_FALSE(dialog->stop());
    EXPECT_FALSE(dialog->skip());
    run(0.2, 0.3);
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_EQ(eventsMatching("dialog call").size(), 1u);
}

TEST_F(DialogPlayerTest, SkipRunsTheSkipProgramOrWarnsAndGoesOn)
{
    load({phrase("a\\1", 5.0f, {}, {command(8, 0.0f, "", "skipped")}), phrase("a\\2", 5.0f), phrase("a\\3", 5.0f)});
    dialog->play(1);
    at(0.1);
    EXPECT_TRUE(dialog->skip());
    EXPECT_FALSE(dialog->skip()); // its skip program runs
    // The pause of 5 s is nowhere near over at 0.3, so reaching phrase 2 here is due to the skip
    // program having ended phrase 1.
    run(0.2, 0.3);
    EXPECT_EQ(eventsMatching("dialog call"), (Events{"dialog call dlg_skipped talk.main talk nul"}));
    EXPECT_EQ(dialog->playState(), 2);
    // A phrase without a skip program still counts as skipped: the call returns true, warns, and
    // the next step moves on to phrase 3.
    EXPECT_TRUE(dialog->skip());
    EXPECT_TRUE(logged("Warning: Can't play skip phrase 2 in dialog [talk.main]: Skip program NOT defined"));
    at(0.4);
    EXPECT_EQ(dialog->playState(), 3);
}

TEST_F(DialogPlayerTest, InterruptedPhraseStopsVoicesAndRunsItsPendingCommands)
{
    host.models = {{"hero", 7}};
    // The clock stops at 0.2, while the last four commands wait for 5 to 8 s, so whatever they do
    // below is done by stop(). It runs the hide and the dialog call at once and drops the sound
    // and the second voice, which would make no sense after the interruption.
    load({phrase("hero\\hello", 0.0f,
                 {command(2, 0.0f, "hero"), command(10, 5.0f, "", "door.wav"), command(2, 6.0f, "hero"),
                  command(6, 7.0f, "hero", "hat"), command(8, 8.0f, "hero", "wave high")})});
    dialog->play(1);
    at(0.1);
    at(0.2); // the voice runs
    ASSERT_TRUE(called("speak hero hero\\hello"));
    EXPECT_TRUE(dialog->stop());
    EXPECT_EQ(eventsMatching("Dialog.onSubtitle"),
              (Events{"Dialog.onSubtitleStarted subStarted talk.main hero hello",
                      "Dialog.onSubtitleFinished subFinished talk.main hero hello"}));
    EXPECT_TRUE(called("stop voice hero"));
    EXPECT_TRUE(called("hide hero hat"));
    // The first word of the text becomes the handler, prefixed with dlg_, and the rest is passed
    // on with the object: "wave high" on hero gives dlg_wave with high and hero.
    EXPECT_EQ(eventsMatching("dialog call"), (Events{"dialog call dlg_wave talk.main talk high hero"}));
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(), [](auto& c) { return c.rfind("sound", 0) == 0; }),
              0);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "speak hero hero\\hello"), 1)
        << "the voice not yet started is dropped";
    EXPECT_TRUE(logged("Dialog: Stopped voice [talk.main.hello]"));
}

TEST_F(DialogPlayerTest, EmptyHandlersAreLoggedAsSkippedEvents)
{
    load({phrase("a\\1", 0.0f)});
    // Clears the names that load() has set. The phrases run as before, but each event is logged
    // instead of posted.
    dialog->handlers = {};
    dialog->play(1);
    run(0.0, 0.1);
    EXPECT_TRUE(host.events.empty());
    for (const char* line : {"Dialog.onStarted (skip event)", "Dialog.onPhraseStarted (skip event)",
                             "Dialog.onPhraseFinished (skip event)", "Dialog.onFinished (skip event)",
                             "--------- phrase 1 -------"})
        EXPECT_TRUE(logged(line)) << line;
}

TEST_F(DialogPlayerTest, MissingLabelFinishesAtOnce)
{
    // The package holds "other" while the dialog asks for "main". The missing label is found by
    // the first update, which logs it and finishes the dialog.
    load({phrase("a\\1", 0.0f)}, "other");
    dialog->play(1);
    at(0.1);
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_TRUE(logged("Can't play dialog [talk] label main: Label not found"));
}

TEST_F(DialogPlayerTest, VoicesBindSpeakersOrBecomeSceneSounds)
{
    host.models = {{"hero", 7}, {"girl", 8}};
    // A voice without text speaks the phrase name, here hero\hi; the second brings its own. Both
    // run in the same step, so girl (8) ends up as the speaker and hero (7) moves to
    // previousSpeaker.
    load({phrase("hero\\hi", 0.0f, {command(2, 0.0f, "hero"), command(2, 0.0f, "girl", "girl\\yes")}),
          phrase("bad", 0.0f, {command(2, 0.0f, "")})});
    dialog->play(1);
    at(0.1);
    EXPECT_EQ(dialog->aliases().speaker, 8u);
    EXPECT_EQ(dialog->aliases().previousSpeaker, 7u);
    EXPECT_TRUE(called("speak girl girl\\yes"));
    EXPECT_TRUE(logged("Success executed dialog command [voice]: phrase 1 [talk.main][main]"));
    host.playing.clear();
    run(0.2, 0.3);
    // "bad" has no backslash to split speaker from line. The error is logged, yet the voice still
    // goes out as a scene sound with both parts empty, and so does its subtitle event.
    EXPECT_TRUE(logged("INVALID dialog phrase voice name [bad]"));
    EXPECT_TRUE(called("sound 1 talk.main. \\"));
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), "Dialog.onSubtitleStarted subStarted talk.main  "),
              host.events.end());
}

// Every command but look runs on no object; the look still binds its object by name.
TEST_F(DialogPlayerTest, StillFrameModeRunsCommandsOnNoObject)
{
    host.models = {{"hero", 7}, {"girl", 8}};
    host.stillFrame = true;
    load({phrase("hero\\hi", 0.0f, {command(2, 0.0f, "hero"), command(3, 0.0f, "hero"), command(9, 0.0f, "hero", "girl")})});
    dialog->play(1);
    at(0.1);
    EXPECT_TRUE(called("sound 1 talk.main.hi hero\\hi"));
    EXPECT_TRUE(logged("Can't play animation on zero object"));
    // A failed command doesn't hold up the rest of the phrase: the look after it still succeeds.
    EXPECT_TRUE(logged("Fail to execute dialog command [anim]: phrase 1 [talk.main][main]"));
    EXPECT_TRUE(logged("Success executed dialog command [look]: phrase 1 [talk.main][main]"));
    const DialogAlias* hero = dialog->aliases().find("hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->objectId, 7u);
    EXPECT_EQ(hero->targetKind, uint32_t(LOOK_OBJECT));
    EXPECT_EQ(hero->otherObjectId, 8u);
    EXPECT_EQ(dialog->aliases().speaker, 0u) << "the voice was a scene sound";
}

TEST_F(DialogPlayerTest, UnknownNamesGetOneAliasRecordAndLooksFindTargets)
{
    host.models = {{"hero", 7}, {"girl", 8}};
    load({phrase("a\\1", 0.0f)});
    // 0 means that no object was found. The failed search leaves an alias record behind, so the
    // second call answers from it and the host's search count stays the same.
    EXPECT_EQ(dialog->resolveAlias("ghost"), 0);
    const int32_t searches = host.modelSearches;
    EXPECT_EQ(dialog->resolveAlias("ghost"), 0);
    EXPECT_EQ(host.modelSearches, searches);
    const DialogAlias* ghost = dialog->aliases().find("ghost");
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->targetKind, uint32_t(LOOK_AUTO));

    // "auto:<bone>" names an object "auto", which is neither in the scene nor a waypoint.
    EXPECT_FALSE(dialog->look("hero", "auto:head"));
    EXPECT_TRUE(logged("Can't find LOOK object target [auto]. Use auto look target instead"));
    // The colon splits the object from the bone, and the bone keeps its space: girl is looked up
    // as the object and "bip01 neck" is passed to the aim.
    EXPECT_TRUE(dialog->look("hero", "girl:bip01 neck"));
    const DialogAlias* hero = dialog->aliases().find("hero");
    EXPECT_EQ(hero->targetKind, uint32_t(LOOK_OBJECT));
    EXPECT_EQ(hero->otherObjectId, 8u);
    Pose aim;
    EXPECT_TRUE(dialog->aimTransform(7, aim));
    EXPECT_TRUE(called("aim girl bip01 neck"));

    // A used alias keeps its record and still applies the look.
    EXPECT_TRUE(dialog->alias("girl", "hero", "none"));
    EXPECT_TRUE(logged("Can't add dialog alias ([hero]->[girl]): alias already used with object [hero]"));
    EXPECT_EQ(dialog->aliases().find("hero")->targetKind, uint32_t(LOOK_NONE));
    EXPECT_FALSE(dialog->aimTransform(7, aim));
}

TEST_F(DialogPlayerTest, AutomaticLookAimsAtTheSpeakerOrThePartner)
{
    host.models = {{"hero", 7}, {"girl", 8}};
    host.main = 7;
    load({phrase("a\\1", 0.0f)});
    dialog->resolveAlias("hero");
    dialog->resolveAlias("girl");
    // Only girl has spoken, so there is no earlier speaker for her to look at. The expected x is
    // the id of the model aimed at: 8 for hero, 7 for girl.
    dialog->aliases().speakerSpoke(8);
    Pose aim;
    ASSERT_TRUE(dialog->aimTransform(7, aim)); // the listener looks at the speaker
    EXPECT_EQ(aim.translation.x, 8.0f);
    ASSERT_TRUE(dialog->aimTransform(8, aim)); // the speaker at its partner, the main character
    EXPECT_EQ(aim.translation.x, 7.0f);
}

// phrase 3, flags 0x8000, one alias, speakers 7 and 8, six handler names.
Bytes goldenState()
{
    Bytes b;
    b.u32(3).u32(0x8000);
    b.u32(1).u16(4).text("hero").u16(4).text("hero").u16(10).text("bip01 head").u32(7).u32(1).u32(0);
    b.u32(7).u32(8);
    for (const char* name : {"a", "bb", "", "", "sub", ""})
        b.u32(uint32_t(std::string(name).size())).text(name);
    return b;
}

TEST_F(DialogPlayerTest, SavedStateReadsAndWritesBackByteForByte)
{
    load({phrase("a\\1", 0.0f)});
    const Bytes golden = goldenState();
    MemoryStream in(golden.data.data(), int32_t(golden.data.size()));
    ASSERT_EQ(dialog->readState(in), int32_t(golden.data.size()));
    // The label has one phrase, yet phrase 3 is taken as stored: reading doesn't compare the
    // number with the label.
    EXPECT_EQ(dialog->playState(), 3);
    EXPECT_EQ(dialog->handlers[DIALOG_SUBTITLE_STARTED], "sub");
    EXPECT_EQ(dialog->aliases().find("hero")->objectId, 7u);
    MemoryStream out(true);
    ASSERT_EQ(dialog->writeState(out), int32_t(golden.data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), golden.data);
    // The loaded dialog has no active phrase: the next update goes on with phrase 4,
    // past the label's end.
    at(1.0);
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
}

// A restored dialog whose label is gone from the data ends at its first update.
TEST_F(DialogPlayerTest, ARestoredDialogWithoutItsLabelFinishes)
{
    load({phrase("a\\1", 0.0f)});
    play("gone");
    const Bytes golden = goldenState();
    MemoryStream in(golden.data.data(), int32_t(golden.data.size()));
    ASSERT_EQ(dialog->readState(in), int32_t(golden.data.size()));
    // Reading replaced the handlers set by play(), so the name has to be set again after
    // readState() for the event below to match.
    dialog->handlers[DIALOG_FINISHED] = "finished";
    // The state alone makes the dialog count as playing; the label isn't looked up until the
    // update.
    EXPECT_TRUE(dialog->isPlay());
    at(1.0);
    EXPECT_EQ(dialog->playState(), Dialog::kFinished);
    EXPECT_TRUE(logged("Can't play dialog [talk] label gone: Label not found"));
    EXPECT_EQ(host.events, (Events{"Dialog.onFinished finished talk.gone"}));
}

TEST_F(DialogPlayerTest, SavedStateRefusesOversizedNamesAndCounts)
{
    load({phrase("a\\1", 0.0f)});
    // Each stream is well formed up to one bad value: a handler name of 2048, an alias name of
    // 128, both one more than the longest accepted, and a count of 0x10000000 aliases with no
    // bytes behind it.
    Bytes longHandler;
    longHandler.u32(1).u32(0).u32(0).u32(0).u32(0).u32(2048).text(std::string(2048, 'x'));
    Bytes longAlias;
    longAlias.u32(1).u32(0).u32(1).u16(128).text(std::string(128, 'a'));
    Bytes hugeCount;
    hugeCount.u32(1).u32(0).u32(0x10000000);
    for (const Bytes* b : {&longHandler, &longAlias, &hugeCount}) {
        MemoryStream in(b->data.data(), int32_t(b->data.size()));
        EXPECT_LT(dialog->readState(in), 0);
    }
    // The longest names the fields hold still read.
    Bytes longest;
    // One alias with a 127-byte name, two empty strings and zero ids, then the speakers and a
    // first handler of 2047 bytes. The loop adds the other five handlers as empty names, since the
    // state holds all six.
    longest.u32(1).u32(0).u32(1).u16(127).text(std::string(127, 'a')).u16(0).u16(0).u32(0).u32(0).u32(0);
    longest.u32(0).u32(0).u32(2047).text(std::string(2047, 'x'));
    for (int i = 1; i < 6; ++i)
        longest.u32(0);
    MemoryStream in(longest.data.data(), int32_t(longest.data.size()));
    EXPECT_EQ(dialog->readState(in), int32_t(longest.data.size()));
    EXPECT_EQ(dialog->handlers[DIALOG_STARTED].size(), 2047u);
}

} // namespace
} // namespace qm
