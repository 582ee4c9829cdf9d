// The engine's speech and animation commands over a placed model: the channel picks the
// layer, the controller stops, and a voice plays, is asked about and stops by object id.
#include "support/Bytes.h"
#include "ModelObjectFixture.h"
#include "engine/EngineCore.h"
#include "model/MorphDataManager.h"
#include "model/MorphInstance.h"
#include "objects/ObjectHandle.h"

#include <gtest/gtest.h>

#include <utility>

namespace qm::test {
namespace {

// Runs the engine's speech and animation commands on a model placed by the fixture, with test
// doubles underneath that note what reaches them. A command takes an object id from
// makeObjectHandle and resolves it to the model. Sequences end in an animation that records text
// and layer, stops in a controller that counts them, and voices in this world, which accepts every
// request. The animations refer to a vector of the fixture, so the models have to go before the
// fixture's members do.
struct Voices : ModelWorld {
    bool startVoice(const Model&, const char*, const char*, double& duration) override
    {
        // The length goes back through the reference; the return value only says that the voice
        // started.
        duration = 1.5;
        return true;
    }
    // Says yes for every voice, so when test_voice gives false, that answer comes from the model's
    // own state and not from here.
    bool voicePlaying(const Model&, const char*) override { return true; }
    bool stopVoice(const Model&, const char* sound) override
    {
        stopped.push_back(sound);
        return true;
    }
    std::vector<std::string> stopped;
};

// Records the sequences played and on which layer.
class RecordingAnimation final : public ModelAnimation {
public:
    // Keeps a reference and not a copy: the vector must outlive the animation.
    explicit RecordingAnimation(std::vector<std::pair<std::string, Layer>>& played) : played_(played) {}
    bool push() override { return true; }
    bool pop() override { return true; }
    void release() override {}
    void update(double, bool) override {}
    bool updateSkeleton() override { return false; }
    bool isAnimating() const override { return false; }
    bool wantsUpdate() const override { return false; }
    bool rootMotionPending() const override { return false; }
    BoneTransform takeRootMotion() override { return {}; }
    Play playSequence(std::string_view text, Layer layer, bool) override
    {
        // Recorded before the result is chosen, so a sequence that fails to compile is in the list
        // too.
        played_.emplace_back(std::string(text), layer);
        return text == "broken" ? Play::CompileFailed : Play::Played;
    }
    double layerTime(Layer) const override { return 0.0; }
    double channelPosition() const override { return 0.0; }
    float channelDirection() const override { return 0.0f; }
    float channelSpeed() const override { return 0.0f; }
    int32_t animationCount() const override { return 0; }
    std::string animationName(int32_t) const override { return {}; }
    int32_t save(DataStream&) const override { return 0; }
    int32_t load(DataStream&) override { return 0; }

private:
    std::vector<std::pair<std::string, Layer>>& played_;
};

// A controller that counts its stops.
class StopCounter final : public ModelController {
public:
    explicit StopCounter(Model& model) : ModelController(model) {}
    int32_t getType() const override { return POSITION; }
    bool update(const FrameTimeStep&) override { return true; }
    void move(const Vector3&, const float*) override {}
    bool setPose(const Pose&, const FrameTimeStep&) override { return true; }
    void getRotation(Matrix3&) const override {}
    void stop() override { ++stops; }
    void cancelMove() override {}
    void getAnimationState(AnimCtrlState&) const override {}
    void setAnimationRules(const char*) override {}
    bool isMoving() const override { return false; }
    void resetMovement() override {}
    int32_t write(DataStream&) const override { return 0; }
    int32_t read(DataStream&) override { return 0; }
    int32_t stops = 0;
};

// Lets a test read the count after the model has taken over the controller. It owns nothing and
// dangles once the model drops the controller.
StopCounter* g_counter = nullptr;

// Fits the factory's signature but ignores the requested kind. The raw pointer is taken before
// ownership passes to the caller.
std::unique_ptr<ModelController> makeCounter(Model& model, int32_t)
{
    auto controller = std::make_unique<StopCounter>(model);
    g_counter = controller.get();
    return controller;
}

std::vector<uint8_t> lipTrack()
{
    Bytes b;
    // The u32 equals the number of records the loop writes, so both have to change together. In
    // all this gives 8 + 8 + 4 + 2 * (4 + 28) = 84 bytes.
    b.f64(1.0 / 1.5).f64(0.5).u32(2);
    for (int i = 0; i < 2; ++i)
        b.f32(1.0f).zeros(28);
    return b.data;
}

class EngineModelCommands : public ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        // Only hello gets a lip track, which lets the voice test use another name as one without a
        // track.
        ASSERT_TRUE(build({file(".lip", "hello", lipTrack())}));
        host.worldOverride = &voices;
        host.morphData = &morphs;
        // Each animation made here writes to the one list, so the list shows the calls in order
        // whichever model they went to.
        host.makeAnimation = [this](Model&) { return std::make_unique<RecordingAnimation>(played); };
    }
    void TearDown() override
    {
        // The models hold animations that refer to members of this class, so they are dropped
        // first, before the base is torn down and the members are destroyed.
        models.clear();
        ModelObjectFixture::TearDown();
    }
    std::string last() const { return log.records().empty() ? std::string() : log.records().back().text; }

    EngineCore engine;
    Voices voices;
    MorphDataManager morphs{db, context};
    std::vector<std::pair<std::string, ModelAnimation::Layer>> played;
};

TEST_F(EngineModelCommands, ChannelsPickTheLayerAndTheControllerStops)
{
    Model& m = place(chest(), "guard");
    const uint32_t id = makeObjectHandle(&m);
    // Channels 0 to 2 give the body layer, 3 and 4 the face layer; the list below has one entry
    // for each call, in call order.
    for (int32_t channel = 0; channel < 5; ++channel)
        EXPECT_TRUE(engine.playAnimationSequence(id, channel, "wave")) << channel;
    using L = ModelAnimation::Layer;
    EXPECT_EQ(played, (std::vector<std::pair<std::string, L>>{{"wave", L::BODY}, {"wave", L::BODY}, {"wave", L::BODY},
                                                             {"wave", L::FACE}, {"wave", L::FACE}}));
    // The two values just outside the accepted range of 0 to 4.
    for (int32_t channel : {-1, 5}) {
        EXPECT_FALSE(engine.playAnimationSequence(id, channel, "wave"));
        EXPECT_EQ(last(), "Can't play animation on invalid channel [" + std::to_string(channel) + "]");
    }
    EXPECT_EQ(played.size(), 5u) << "a refused channel plays nothing";
    // Channel 0 is valid, so this refusal comes from the CompileFailed result, and its message
    // names the object.
    EXPECT_FALSE(engine.playAnimationSequence(id, 0, "broken"));
    EXPECT_EQ(last(), "Fail to play animation sequence for object [guard]");
}

TEST_F(EngineModelCommands, AControllerIsStoppedBeforeTheSequencePlays)
{
    Model& m = place(chest(), "guard");
    // The factory is global. It is set for this one creation and reset before the assertion,
    // because a failed ASSERT leaves the test at once and would leave the factory set for later
    // tests.
    setModelControllerFactory(&makeCounter);
    const bool made = m.createController(ModelController::POSITION);
    setModelControllerFactory(nullptr);
    ASSERT_TRUE(made && g_counter);
    // Channel 3 plays on the face layer, and the controller is stopped for it as well, exactly
    // once.
    EXPECT_TRUE(engine.playAnimationSequence(makeObjectHandle(&m), 3, "blink"));
    EXPECT_EQ(g_counter->stops, 1);
    // The model is destroyed in TearDown and the counter with it, so the pointer is cleared before
    // it can dangle.
    g_counter = nullptr;
}

TEST_F(EngineModelCommands, AVoicePlaysIsAskedAboutAndStopsByObjectId)
{
    Model& m = place(chest(), "guard");
    ASSERT_TRUE(m.push());
    const uint32_t id = makeObjectHandle(&m);
    EXPECT_FALSE(test_voice(id)) << "no voice yet";
    EXPECT_TRUE(object_voice(id, "hello"));
    EXPECT_TRUE(test_voice(id));
    // Stopping takes the morph off the model and reaches the world once, which is why test_voice
    // gives false afterwards although the world would still say yes.
    EXPECT_TRUE(stop_voice(id));
    EXPECT_EQ(m.morph(), nullptr);
    EXPECT_FALSE(test_voice(id));
    EXPECT_EQ(voices.stopped.size(), 1u);
    EXPECT_TRUE(stop_voice(id)) << "nothing to stop is still done";

    EXPECT_FALSE(object_voice(id, "missing")) << "a voice without a track does not play";
    // The same voice played above, so the lost visibility is what explains the refusal.
    m.setVisible(false);
    EXPECT_FALSE(object_voice(id, "hello"));
    EXPECT_EQ(last(), "Can't play voice [hello] invisible object [guard]");
}

} // namespace
} // namespace qm::test
