/*
 * Exercises a model's voice, mouth morph, animation events, footsteps, sprite hiding and path-grid
 * check without real sound or scripts. The model calls a fake world, which records the call and
 * answers from plain fields that a test can change beforehand. Each test takes one pushed model
 * named box, feeds it game times or event strings, then compares return values, the fake's records
 * and the log. Those records pile up through a test, so an expected list covers the calls from its
 * start, in order.
 */
#include "support/Bytes.h"
#include "ModelObjectFixture.h"
#include "TestController.h"
#include "core/time/FrameTimeStep.h"
#include "model/MorphDataManager.h"
#include "model/MorphInstance.h"
#include "model/ObjectScript.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qm {
namespace {

// The voices, sounds, particles, script variables and events the models reach.
struct FakeWorld : ModelWorld {
    // The call is recorded even when withVoices makes the answer false. A second voice on the same
    // sound, such as box.morph, overwrites the source stored for the first.
    bool startVoice(const Model&, const char* sound, const char* source, double& duration) override
    {
        voices[sound] = source;
        playing[sound] = true;
        duration = voiceLength;
        return withVoices;
    }
    bool voicePlaying(const Model&, const char* sound) override { return playing[sound]; }
    // Each request lands in stopped, whether or not the sound was known. The playing entry stays
    // as it was, so a test that wants silence sets it to false itself.
    bool stopVoice(const Model&, const char* sound) override
    {
        stopped.push_back(sound);
        return voices.erase(sound) > 0;
    }
    void playAutoSound3D(const char* sound, const Vector3&) override { sounds.push_back(sound); }
    // Only names that a test has put into particles beforehand are found.
    bool runParticleEvent(const char* name, bool leave, const FrameTimeStep&) override
    {
        if (particles.count(name) == 0)
            return false;
        particles[name] = leave ? "paused" : "restarted";
        return true;
    }
    bool scriptVariable(const std::string& path, std::string& out) override
    {
        const auto found = variables.find(path);
        if (found == variables.end())
            return false;
        out = found->second;
        return true;
    }
    void postScriptEvent(const char* event, const std::vector<std::string>& args, const char* description) override
    {
        events.push_back(std::string(description) + ":" + event + "(" + args[0] + "," + args[1] + ")");
    }
    // Answers -1 for a sprite other than screen, 0 when the model already is in the wanted state
    // and 1 when the set changed, so hiding twice gives 1 and then 0.
    int32_t setSpriteHidden(const Model& model, const char* sprite, bool hide) override
    {
        if (std::string(sprite) != "screen")
            return -1;
        const bool listed = hidden.count(model.id()) > 0;
        if (hide == listed)
            return 0;
        // insert and erase return different types, so both branches are cast to void to suit the
        // conditional operator.
        hide ? void(hidden.insert(model.id())) : void(hidden.erase(model.id()));
        return 1;
    }
    int32_t pathGridGround(const Model&, const Vector3&, float& out) override
    {
        out = ground;
        return gridCell;
    }

    double voiceLength = 2.0;
    bool withVoices = true;
    std::map<std::string, std::string> voices;
    std::map<std::string, bool> playing;
    std::vector<std::string> stopped;
    std::vector<std::string> sounds;
    std::map<std::string, std::string> particles;
    std::map<std::string, std::string> variables;
    std::vector<std::string> events;
    std::set<int32_t> hidden;
    float ground = 0.0f;
    int32_t gridCell = -1;
};

// Builds a lip track: inverse duration, inverse frame count, count, then 32 bytes per frame with
// only the first weight set. For 2 seconds and five weights the header holds 0.5, 0.2 and 5. The
// list needs at least one weight, as its size is a divisor.
std::vector<uint8_t> lip(double seconds, const std::vector<float>& firstShape)
{
    test::Bytes b;
    b.f64(1.0 / seconds).f64(1.0 / double(firstShape.size())).u32(uint32_t(firstShape.size()));
    for (float v : firstShape)
        b.f32(v).zeros(28);
    return b.data;
}

class ModelSpeechTest : public test::ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        // The weights of hello equal their frame numbers, so a sampled weight shows the
        // interpolated frame position directly.
        ASSERT_TRUE(build({file(".lip", "hello", lip(2.0, {0, 1, 2, 3, 4})),
            file(".lip", "bye", lip(1.0, {1, 1}))}));
        host.worldOverride = &world;
        host.morphData = &morphs;
    }
    void TearDown() override
    {
        // Members of a derived class are destroyed before those of its base, so the models go now,
        // while world and morphs still exist.
        models.clear();
        ModelObjectFixture::TearDown();
    }
    Model& speaker()
    {
        Model& m = place(chest(), "box");
        // The ASSERT macros return without a value and would not compile in a function that
        // returns a reference.
        EXPECT_TRUE(m.push());
        return m;
    }
    // One sub-step ending at the game time.
    void at(Model& m, double time)
    {
        FrameTimeStep step;
        step.game.time = time;
        m.subStepUpdate(step, 0);
    }

    FakeWorld world;
    MorphDataManager morphs{db, context};
};

TEST_F(ModelSpeechTest, AVoiceDrivesTheMouthUntilTrackAndSoundHaveEnded)
{
    Model& m = speaker();
    EXPECT_DOUBLE_EQ(m.voice("hello"), 2.0);
    EXPECT_EQ(world.voices["box.morph"], "hello");
    ASSERT_NE(m.morph(), nullptr);
    EXPECT_FALSE(loggedContaining("DIFFERENT durations"));

    at(m, 10.0); // the first sample starts the clock
    EXPECT_FLOAT_EQ(m.skeleton().morphWeights()[0], 0.0f);
    at(m, 11.0); // half of a 5-frame track: f = 2.5
    EXPECT_FLOAT_EQ(m.skeleton().morphWeights()[0], 2.5f);
    // The 2-second track ended half a second ago, so the mouth is back at zero, but the morph
    // waits for the sound.
    at(m, 12.5);
    EXPECT_EQ(m.skeleton().morphWeights(), (MorphFrame{}));
    EXPECT_TRUE(m.morph()->flags() & MorphInstance::PLAYING) << "the voice still sounds";
    world.playing["box.morph"] = false;
    at(m, 12.6);
    EXPECT_FALSE(m.morph()->flags() & MorphInstance::PLAYING);
    EXPECT_EQ(world.stopped, std::vector<std::string>{"box.morph"});

    EXPECT_FALSE(m.morph()->play() && m.morph()->play());
    EXPECT_TRUE(logged("Morph [hello] already played"));
}

TEST_F(ModelSpeechTest, DurationsDifferingByMoreThanATenthAreReported)
{
    Model& m = speaker();
    world.voiceLength = 2.05;
    m.voice("hello");
    EXPECT_FALSE(loggedContaining("DIFFERENT durations"));
    world.voiceLength = 2.2;
    m.voice("hello");
    EXPECT_TRUE(logged("The [hello] Lip file (2.0 sec) and Voice file (2.2 sec) has DIFFERENT durations"));
}

TEST_F(ModelSpeechTest, RefusalsLeaveNoMorph)
{
    Model& m = speaker();
    EXPECT_GT(m.voice("hello"), 0.0);
    // The result is the track's length; the fake still reports 2.0 for the sound.
    EXPECT_DOUBLE_EQ(m.voice("bye"), 1.0) << "the second voice releases the first";
    EXPECT_EQ(m.morph()->record().name(), std::string("bye"));
    EXPECT_EQ(world.stopped, std::vector<std::string>{"box.morph"});

    EXPECT_EQ(m.voice("nothing"), 0.0);
    EXPECT_EQ(m.morph(), nullptr);
    EXPECT_TRUE(morphs.findOrCreate("nothing").entry().has(ResourceEntryBase::UNAVAILABLE));
    EXPECT_TRUE(logged("Fail to create morph [nothing] for object [box]"));

    // The track hello has played before, so the refusals below come from the model being
    // invisible.
    ASSERT_TRUE(m.setVisible(false));
    EXPECT_EQ(m.voice("hello"), 0.0);
    EXPECT_TRUE(logged("Can't play voice [hello] invisible object [box]"));
    EXPECT_FALSE(m.createMorph("hello"));
    EXPECT_TRUE(logged("Can't create morph for invisible object [box]"));
}

TEST_F(ModelSpeechTest, ASavedMorphResumesWhereItWas)
{
    Model& m = speaker();
    m.voice("hello");
    at(m, 10.0);
    at(m, 11.5);
    MemoryStream saved(true);
    // The start is stored relative to the save time: the clock began at 10.0 and the save is at
    // 11.5, hence -1.5 in the expected bytes.
    ASSERT_GE(MorphInstance::write(saved, m.morph(), 11.5), 0);
    test::Bytes golden;
    golden.u32(256).u8(5).text("hello").u32(MorphInstance::PLAYING | MorphInstance::PUSHED).f64(-1.5);
    ASSERT_EQ(std::vector<uint8_t>(saved.data(), saved.data() + saved.size()), golden.data);

    std::unique_ptr<MorphInstance> back;
    saved.setPosition(0);
    ASSERT_EQ(MorphInstance::read(saved, morphs, m, back), int32_t(golden.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags(), MorphInstance::PLAYING) << "not pushed until its model pushes it";
    MorphFrame out{};
    // The first sample after reading sets the clock again: 20.0 - 1.5 puts the start at 18.5, and
    // 1.5 / 2 * 5 gives frame position 3.75.
    ASSERT_TRUE(back->sample(20.0, out));
    EXPECT_FLOAT_EQ(out[0], 3.75f) << "1.5 s into 2 s of 5 frames";

    // A record for no morph is valid: its 4 bytes are consumed and the pointer ends up null. The
    // second record has a positive offset, which means a start later than the save, and it is
    // refused like the third.
    test::Bytes none, future, bad;
    none.u32(2048);
    future.u32(256).u8(5).text("hello").u32(2).f64(1.0);
    bad.u32(7);
    for (const auto& [bytes, result] : {std::pair{none.data, 4}, std::pair{future.data, -1}, std::pair{bad.data, -1}}) {
        MemoryStream in(true);
        in.write(bytes.data(), int32_t(bytes.size()));
        in.setPosition(0);
        // On the first pass back still holds the resumed morph, so reading an empty record must
        // also drop the old instance.
        EXPECT_EQ(MorphInstance::read(in, morphs, m, back), result);
        EXPECT_EQ(back, nullptr);
    }
    EXPECT_TRUE(logged("Morph save is invalid"));
}

TEST_F(ModelSpeechTest, EventCodesAndArguments)
{
    Model& m = speaker();
    world.particles["box.dust"] = "";
    const FrameTimeStep step;
    // Without an argument the event still asks for a sound, with an empty name. The third call
    // leaves the event, which returns true but plays nothing, so two entries remain.
    EXPECT_TRUE(m.onAnimationEvent("walk", "sound", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("walk", "sound=creak", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("walk", "sound=creak", step, true, true));
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"", "creak"}));

    EXPECT_FALSE(m.onAnimationEvent("walk", "=sound", step, false, true));
    EXPECT_TRUE(logged("Invalid animation event code [=sound] with arg []"));

    EXPECT_TRUE(m.onAnimationEvent("walk", "particle=dust", step, true, true));
    EXPECT_EQ(world.particles["box.dust"], "paused");
    EXPECT_TRUE(m.onAnimationEvent("walk", "particle=dust", step, false, true));
    EXPECT_EQ(world.particles["box.dust"], "restarted");
    // A missing particle is logged, yet the event still counts as handled.
    EXPECT_TRUE(m.onAnimationEvent("walk", "particle=smoke", step, false, true));
    EXPECT_TRUE(logged("Can't play object [box] animation event: particle [box.smoke] NOT found."));

    EXPECT_TRUE(m.onAnimationEvent("walk", "action=open", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("walk", "action=open", step, true, true));
    test::TestControllerFactory controllers;
    ASSERT_TRUE(m.createController(ModelController::CHARACTER));
    test::TestController& controller = *test::TestControllerFactory::last;
    // The controller is asked before the script. It declines wave, so the script callback is
    // posted as well; it takes close, so no callback follows.
    EXPECT_TRUE(m.onAnimationEvent("walk", "action=wave", step, false, true));
    controller.takesEvents = true;
    EXPECT_TRUE(m.onAnimationEvent("walk", "action=close", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("walk", "action=sit", step, true, true)) << "leave asks nobody";
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"event wave", "event close"}));
    EXPECT_EQ(world.events, (std::vector<std::string>{"Animation callback:callback_animation_enter(box,open)",
                                                      "Animation callback:callback_animation_enter(box,wave)"}));

    // The old record count is the index of the first new record, and the size check guards the
    // indexing below it.
    const size_t before = log.records().size();
    host.eventLog = true; // controller debugging
    EXPECT_TRUE(m.onAnimationEvent("walk", "sound=bell", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("run", "sound=bell", step, true, true));
    ASSERT_EQ(log.records().size(), before + 2);
    EXPECT_EQ(log.records()[before].text, "box(walk)|+> sound=bell");
    EXPECT_EQ(log.records()[before + 1].text, "box(run)|-> sound=bell");
    EXPECT_EQ(log.records()[before].severity, LOG_INFORMATION);
    host.eventLog = false;

    m.setFlags(m.flags() & ~Model::kInView);
    EXPECT_FALSE(m.onAnimationEvent("walk", "sound=x", step, false, false)) << "out of view";
}

TEST_F(ModelSpeechTest, FootstepsNameTheGroundMaterialAndTheCategory)
{
    Model& m = speaker();
    const FrameTimeStep step;
    // With no script variables set, material and category fall back to default and male. The foot
    // type is checked on entering only, which is why leaving accepts the word nothing.
    EXPECT_TRUE(m.onAnimationEvent("walk", "footstep=left", step, false, true));
    EXPECT_TRUE(m.onAnimationEvent("walk", "footstep=nothing", step, true, true)) << "leave does nothing";
    EXPECT_FALSE(m.onAnimationEvent("walk", "footstep=up", step, false, true));
    EXPECT_TRUE(logged("Invalid animation footstep type [up]"));
    // These replace both fallbacks, the category being looked up by the model's name, so turn
    // gives fs_stone(troll)t_##.
    world.variables["sounds.footstep-repository.physics-material-remap.default"] = "stone";
    world.variables["sounds.footstep-repository.object-category.box"] = "troll";
    EXPECT_TRUE(m.onAnimationEvent("fps-controller", "footstep=turn", step, false, true));
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"fs_default(male)l_##", "fs_stone(troll)t_##"}));
}

TEST_F(ModelSpeechTest, SpriteHideListsControllersAndThePathGrid)
{
    Model& m = speaker();
    const size_t before = log.recordCount();
    EXPECT_TRUE(ObjectScript::showSprite(m, "screen"));
    EXPECT_EQ(log.recordCount(), before) << "never hidden: no line";
    EXPECT_TRUE(ObjectScript::hideSprite(m, "screen"));
    EXPECT_TRUE(ObjectScript::hideSprite(m, "screen")) << "listed once";
    EXPECT_EQ(world.hidden.size(), 1u);
    EXPECT_TRUE(ObjectScript::showSprite(m, "screen"));
    EXPECT_TRUE(logged("Script call: Show object [box] for sprite [screen]"));
    EXPECT_FALSE(ObjectScript::showSprite(m, "menu"));
    EXPECT_TRUE(logged("Can't show object [box] for sprite [menu]: Sprite NOT found"));

    ASSERT_TRUE(ObjectScript::addControl(m, "Character"));
    EXPECT_TRUE(m.flags() & Model::kHasController);
    EXPECT_FALSE(ObjectScript::addControl(m, "robot"));
    EXPECT_TRUE(logged("Unsupported controller type"));
    EXPECT_TRUE(m.flags() & Model::kHasController) << "the old controller stays";
    // NONE is a valid type that removes the controller, unlike robot, which fails and changes
    // nothing.
    EXPECT_TRUE(ObjectScript::addControl(m, "NONE"));
    EXPECT_FALSE(m.flags() & Model::kHasController);

    EXPECT_FALSE(ObjectScript::isOnPathGrid(m));
    EXPECT_TRUE(logged("Can't find grid [chest]"));
    // The model stands at height 0.5. Ground at 0.0 leaves a gap of 0.5 and passes, -1.6 leaves
    // 2.1 and fails, and 0.6 puts the model 0.1 below, so the gap may be neither negative nor as
    // large as 2.1.
    world.gridCell = 1;
    EXPECT_TRUE(ObjectScript::isOnPathGrid(m)) << "0.5 above the ground";
    world.ground = -1.6f;
    EXPECT_FALSE(ObjectScript::isOnPathGrid(m)) << "2.1 above";
    world.ground = 0.6f;
    EXPECT_FALSE(ObjectScript::isOnPathGrid(m)) << "below";
    world.gridCell = 0;
    // The ground returns to the height that passed, so only the cell value explains the refusal.
    world.ground = 0.0f;
    EXPECT_FALSE(ObjectScript::isOnPathGrid(m)) << "no cell";
}

} // namespace
} // namespace qm
