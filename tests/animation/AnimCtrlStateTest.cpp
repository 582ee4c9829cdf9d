/*
 * Tests how AnimCtrlState picks a rule for each channel, refuses bad values and saves itself, and
 * how the rules data scores rules and reads and writes its .adb bytes. The fixture builds a rules
 * map "guard" and its animations as resource files; guard() places a model and binds an enabled
 * state to that map. A test sets values first and then calls update(), which makes the choice.
 * Golden byte sequences pin both layouts, and cut or altered copies show what the readers refuse.
 */
#include "AnimFiles.h"
#include "support/Bytes.h"
#include "ModelObjectFixture.h"
#include "animation/AnimCtrlRulesManager.h"
#include "animation/AnimCtrlState.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationInstance.h"
#include "animation/ModelAnimator.h"
#include "core/stream/MemoryStream.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>

namespace qm {
namespace {

// Accepts every value: a mask has one bit per value, bit v standing for value v.
constexpr uint32_t kAll = 0xffffffffu;

AnimationSequenceItem item(const std::string& name, double period = 0.2, double count = 1.0)
{
    AnimationSequenceItem i;
    i.name = name;
    i.length = 1.04;
    i.period = period;
    i.count = count;
    i.speed = 1.0;
    return i;
}

// The masks follow the order stance, movement, direction, action, look.
AnimCtrlRule rule(std::array<uint32_t, 5> masks, const std::string& animation, double period = 0.2)
{
    AnimCtrlRule r;
    r.masks = masks;
    r.items = {item(animation, period)};
    return r;
}

std::vector<uint8_t> adbBytes(const AnimCtrlRulesData& rules)
{
    MemoryStream out(true);
    EXPECT_GE(rules.write(out), 0);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// A model with the engine's animator and a rules map "guard": channel 0 chooses idle, walk
// (movement 2) or run (movement 3), channel 1 waves while the action is 1 (rule 1) and idles on action 0
// (rule 0), channel 3 blinks on the face.
class AnimCtrlStateTest : public test::ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        AnimCtrlRulesData guard;
        guard.name = "guard";
        // Movement 2 is bit 2 (0b100) and movement 3 is bit 3 (0b1000). Rules 1 and 2 both play
        // "walk", so the tests tell them apart by index.
        guard.channels[0] = {rule({1, 1, kAll, kAll, kAll}, "idle"), rule({kAll, 0b100, kAll, kAll, kAll}, "walk"),
            rule({kAll, 0b1000, kAll, kAll, kAll}, "walk")};
        guard.channels[1] = {rule({kAll, kAll, kAll, 1, kAll}, "idle"), rule({kAll, kAll, kAll, 2, kAll}, "wave")};
        guard.channels[3] = {rule({kAll, kAll, kAll, kAll, kAll}, "blink")};
        ASSERT_TRUE(build({file(".ani4", "walk", test::fileBytes(test::movingAnimation(26, {"root"}, true))),
            file(".ani4", "idle", test::fileBytes(test::movingAnimation(26, {"root"}, true))),
            file(".ani4", "wave", test::fileBytes(test::movingAnimation(26, {"root"}))),
            file(".ani4", "blink", test::fileBytes(test::movingAnimation(5, {"root"}))),
            file(".adb", "guard", adbBytes(guard))}));
        host.makeAnimation = [this](Model& m) { return std::make_unique<ModelAnimator>(m, animations, nullptr); };
    }
    void TearDown() override
    {
        // The models belong to the base fixture, which is destroyed after this class's members;
        // clearing them here ends their animators before the animations manager they were built
        // with.
        models.clear();
        ModelObjectFixture::TearDown();
    }

    AnimCtrlState& guard()
    {
        // Each call places a new model and replaces state, so a reference from an earlier call is
        // no longer valid.
        Model& m = place(chest(), "guard");
        EXPECT_TRUE(m.push());
        state = std::make_unique<AnimCtrlState>(m, rules);
        state->setEnabled(true);
        state->setRulesMap("guard");
        return *state;
    }
    size_t bodyInstances(Model& m)
    {
        return static_cast<ModelAnimator*>(m.animation())->controller().layer(AnimationController::BODY).instances.size();
    }

    AnimationDataManager animations{context};
    AnimCtrlRulesManager rules{db, context};
    std::unique_ptr<AnimCtrlState> state;
};

TEST(AnimCtrlRuleScore, SingleValuesScoreTenAcceptingMasksOneAndAMissingValueNothing)
{
    const std::array<int32_t, 5> zero{};
    // Five masks of one bit give 5 x 10; five accepting masks of many bits give 5 x 1.
    EXPECT_EQ(rule({1, 1, 1, 1, 1}, "a").score(zero), 50);
    EXPECT_EQ(rule({kAll, kAll, kAll, kAll, kAll}, "a").score(zero), 5);
    // 0b110 lacks bit 0, and one refusing mask makes the whole score 0, not 40. 0b11 has bit 0 and
    // one more, so it adds 1 to the 40.
    EXPECT_EQ(rule({1, 1, 1, 1, 0b110}, "a").score(zero), 0) << "the look value is not accepted";
    EXPECT_EQ(rule({1, 1, 1, 1, 0b11}, "a").score(zero), 41);
}

TEST_F(AnimCtrlStateTest, TheBestRuleOfEachChannelStartsOnItsLayerAndTheFirstWinsTies)
{
    AnimCtrlState& s = guard();
    ASSERT_TRUE(s.update());
    // Walk and run refuse movement 0 and score 0, so idle wins with 23.
    EXPECT_EQ(s.activeRule(0), 0) << "idle scores 10 + 10 + 3";
    EXPECT_EQ(s.activeRule(1), 0);
    EXPECT_EQ(s.activeRule(2), AnimCtrlState::kNoRule);
    EXPECT_EQ(s.activeRule(3), 0);
    EXPECT_TRUE(s.takeStarted());
    EXPECT_FLOAT_EQ(s.period(0), 0.2f);
    EXPECT_FLOAT_EQ(s.duration(0), 1.0f);
    auto& face = static_cast<ModelAnimator*>(models.back()->animation())->controller().layer(AnimationController::FACE);
    ASSERT_EQ(face.instances.size(), 1u);

    // Counted before the second update(), to show that it starts no second copy of a rule already
    // playing.
    const size_t body = bodyInstances(*models.back());
    EXPECT_TRUE(s.update()) << "nothing changed";
    EXPECT_FALSE(s.takeStarted());
    EXPECT_EQ(bodyInstances(*models.back()), body);
}

TEST_F(AnimCtrlStateTest, ChannelsOneAndTwoPlayingRuleOneOrHigherBlockChannelZero)
{
    AnimCtrlState& s = guard();
    ASSERT_TRUE(s.update());
    ASSERT_TRUE(s.setAction(1));
    ASSERT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(1), 1) << "wave";
    ASSERT_TRUE(s.setMovement(2));
    ASSERT_TRUE(s.update());
    // On score alone walk would win with 14, 10 for movement and 1 for each other mask; only the
    // wave on channel 1 holds it back.
    EXPECT_EQ(s.activeRule(0), AnimCtrlState::kNoRule) << "walk waits while channel 1 waves";
    ASSERT_TRUE(s.setAction(0));
    ASSERT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(1), 0);
    // Every rule of channel 0 accepts every direction, so this alters no score; it is a new change
    // for update() to act on with channel 1 back at rule 0.
    ASSERT_TRUE(s.setDirection(1));
    ASSERT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(0), 1) << "rule 0 of channel 1 does not block";
}

TEST_F(AnimCtrlStateTest, RunningBackToWalkingBlendsTheNewRuleOverOneSecond)
{
    AnimCtrlState& s = guard();
    ASSERT_TRUE(s.setMovement(3));
    ASSERT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(0), 2);
    EXPECT_FLOAT_EQ(s.period(0), 0.2f);
    ASSERT_TRUE(s.setMovement(2));
    // 5 is 0b101 for the step from 3 down to 2, and the 3 expected below is 0b011 for the step
    // back up: bit 0 is common to both, bits 2 and 1 tell the direction.
    EXPECT_EQ(s.changeFlags(), 5u);
    EXPECT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(0), 1);
    // The rule's own item says 0.2; the full second comes from the change from movement 3 to 2.
    EXPECT_FLOAT_EQ(s.period(0), 1.0f);
    ASSERT_TRUE(s.setMovement(3));
    EXPECT_EQ(s.changeFlags(), 3u);
}

TEST_F(AnimCtrlStateTest, InvalidValuesAreLoggedAndTheOldValueStays)
{
    AnimCtrlState& s = guard();
    struct Case {
        bool (AnimCtrlState::*set)(int32_t);
        AnimCtrlState::Field field;
        int32_t bad;
        const char* message;
    };
    const Case cases[] = {
        {&AnimCtrlState::setStance, AnimCtrlState::STANCE, 3, "invalid animation state AC_STANCE value"},
        {&AnimCtrlState::setMovement, AnimCtrlState::MOVEMENT, 7, "invalid animation state AC_MOVEMENT value"},
        {&AnimCtrlState::setDirection, AnimCtrlState::DIRECTION, 9, "invalid animation state AC_DIRECTION value"},
        {&AnimCtrlState::setAction, AnimCtrlState::ACTION, 14, "invalid animation state AC_ACTION value"},
        {&AnimCtrlState::setLook, AnimCtrlState::LOOK, 3, "invalid animation state AC_LOOK value"},
        {&AnimCtrlState::setLook, AnimCtrlState::LOOK, -1, "invalid animation state AC_LOOK value"},
    };
    for (const Case& c : cases) {
        // A valid 1 goes in first, so that keeping the old value can be told from falling back to
        // 0.
        ASSERT_TRUE((s.*c.set)(1));
        const size_t before = log.recordCount();
        EXPECT_FALSE((s.*c.set)(c.bad));
        EXPECT_EQ(log.recordCount(), before + 1);
        EXPECT_TRUE(logged(c.message)) << c.message;
        EXPECT_EQ(s.value(c.field), 1);
    }
}

TEST_F(AnimCtrlStateTest, DisablingResetsTheChannelsSoReEnablingStartsThemAgain)
{
    AnimCtrlState& s = guard();
    ASSERT_TRUE(s.update());
    s.setEnabled(false);
    EXPECT_EQ(s.activeRule(0), AnimCtrlState::kReset);
    // Having nothing to do is a success; false is for failures such as a missing map.
    EXPECT_TRUE(s.update()) << "disabled: nothing to do";
    s.setEnabled(true);
    ASSERT_TRUE(s.update());
    EXPECT_EQ(s.activeRule(0), 0);
}

TEST_F(AnimCtrlStateTest, AMissingMapStartsNothingAndTheStanceOfACarrierNeedsAChild)
{
    Model& m = place(chest(), "porter");
    ASSERT_TRUE(m.push());
    AnimCtrlState s(m, rules);
    s.setEnabled(true);
    s.setRulesMap("nowhere");
    EXPECT_TRUE(logged("Fail while create anim rules data [nowhere]: Resource file [nowhere.adb] not found"));
    EXPECT_FALSE(s.update());

    AnimCtrlState& g = guard();
    ASSERT_TRUE(g.setStance(2));
    // Walk accepts any stance, so channel 0 has a matching rule and the missing child alone makes
    // update() fail.
    ASSERT_TRUE(g.setMovement(2));
    EXPECT_FALSE(g.update());
    EXPECT_TRUE(logged("Stand Item require attached child object for model [guard] (chest)"));
}

TEST_F(AnimCtrlStateTest, SaveRecordFollowsItsTableAndLoadsThroughTheSetters)
{
    AnimCtrlState& s = guard();
    ASSERT_TRUE(s.setMovement(3));
    ASSERT_TRUE(s.update());
    MemoryStream saved(true);
    // 95 bytes: the flags and five values, one more word, then rules, periods and durations for
    // five channels at 20 bytes each, and the name as a 2-byte length and 5 letters.
    ASSERT_EQ(s.save(saved), 24 + 4 + 20 + 20 + 20 + 2 + 5);
    test::Bytes golden;
    golden.u32(s.changeFlags()).i32(0).i32(3).i32(0).i32(0).i32(0).u32(3);
    // Movement 3 chose rule 2 on channel 0. Channels 2 and 4 have no rules, hence -1 here and zero
    // periods and durations below.
    golden.i32(2).i32(0).i32(-1).i32(0).i32(-1);
    golden.f32(0.2f).f32(0.2f).f32(0.0f).f32(0.2f).f32(0.0f);
    golden.f32(1.0f).f32(1.0f).f32(0.0f).f32(1.0f).f32(0.0f);
    golden.u16(5).text("guard");
    ASSERT_EQ(std::vector<uint8_t>(saved.data(), saved.data() + saved.size()), golden.data);

    Model& other = *models.back();
    AnimCtrlState loaded(other, rules);
    saved.setPosition(0);
    ASSERT_EQ(loaded.load(saved), int32_t(golden.size()));
    EXPECT_EQ(loaded.value(AnimCtrlState::MOVEMENT), 3);
    EXPECT_EQ(loaded.activeRule(2), -1);
    EXPECT_EQ(loaded.rulesMap(), "guard");

    // A saved stance of 40 would shift past the mask's width: the setter refuses it.
    test::Bytes bad = golden;
    // Byte 4 is the low byte of the stance, right after the 4 flag bytes. The record is still read
    // to its end.
    bad.data[4] = 40;
    MemoryStream broken(true);
    broken.write(bad.data.data(), int32_t(bad.size()));
    broken.setPosition(0);
    EXPECT_EQ(loaded.load(broken), int32_t(bad.size()));
    EXPECT_EQ(loaded.value(AnimCtrlState::STANCE), 0);
    EXPECT_TRUE(logged("invalid animation state AC_STANCE value"));
    // The cuts fall inside the flags, inside the five periods (bytes 48 to 67) and before the last
    // letter of the name.
    for (size_t cut : {size_t(3), size_t(60), bad.size() - 1}) {
        MemoryStream shortStream(true);
        shortStream.write(golden.data.data(), int32_t(cut));
        shortStream.setPosition(0);
        EXPECT_LT(loaded.load(shortStream), 0) << cut;
    }
}

TEST(AnimCtrlRulesFile, GoldenBytesRoundTripAndMalformedRecords)
{
    AnimCtrlRulesData rules;
    rules.name = "guard";
    rules.channels[2] = {rule({1, 2, 4, 8, 16}, "wave")};
    rules.channels[2][0].flags = 1;
    test::Bytes golden;
    // The name is stored with its end zero, so five letters have length 6 and the block takes 7
    // bytes.
    golden.u8(6).text("guard").u8(0);
    // A rule count stands before each channel's rules: two empty channels, then one rule in
    // channel 2. The counts of channels 3 and 4 end the file.
    golden.u32(0).u32(0).u32(1);
    golden.u32(1).u32(2).u32(4).u32(8).u32(16).u32(1).u32(1);
    golden.u32(0).field("wave", 128).zeros(4).f64(1.04).f64(0.2).f64(0.0).f64(1.0).f64(1.0);
    golden.u32(0).u32(0);
    EXPECT_EQ(adbBytes(rules), golden.data);

    MemoryStream in(true);
    in.write(golden.data.data(), int32_t(golden.size()));
    in.setPosition(0);
    AnimCtrlRulesData read;
    ASSERT_EQ(read.read(in), int32_t(golden.size()));
    EXPECT_EQ(read.name, "guard");
    EXPECT_EQ(read.channels, rules.channels);

    const auto readsBack = [](const std::vector<uint8_t>& bytes) {
        MemoryStream s(true);
        s.write(bytes.data(), int32_t(bytes.size()));
        s.setPosition(0);
        AnimCtrlRulesData r;
        return r.read(s);
    };
    std::vector<uint8_t> huge = golden.data;
    // The low byte of the count becomes 255, more rules than the remaining bytes can hold.
    huge[7 + 8] = 0xff; // channel 2's rule count
    EXPECT_LT(readsBack(huge), 0);
    std::vector<uint8_t> unplayable = golden.data;
    // 7 for the name, 12 for three counts, 28 for the rule's seven words and 4 + 128 + 4 reach the
    // doubles at 183; speed is the fifth, at 215.
    unplayable[7 + 12 + 28 + 4 + 128 + 4 + 32] = 0; // the item's speed: 0.0
    for (size_t i = 1; i < 8; ++i)
        unplayable[7 + 12 + 28 + 4 + 128 + 4 + 32 + i] = 0;
    EXPECT_LT(readsBack(unplayable), 0);
    // Each of the item's doubles (length, period, start, count, speed): not finite or beyond
    // ±1e6 refuses the rules.
    for (size_t field = 0; field < 5; ++field)
        for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               1e39, -1e39, 1.0e6 + 1}) {
            std::vector<uint8_t> bad = golden.data;
            const uint64_t bits = std::bit_cast<uint64_t>(v);
            for (size_t i = 0; i < 8; ++i)
                bad[7 + 12 + 28 + 4 + 128 + 4 + 8 * field + i] = uint8_t(bits >> (8 * i));
            EXPECT_LT(readsBack(bad), 0) << field << " " << v;
        }
    EXPECT_LT(readsBack(std::vector<uint8_t>(golden.data.begin(), golden.data.end() - 1)), 0);
}

} // namespace
} // namespace qm
