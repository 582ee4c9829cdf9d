/*
 * Plays animation instances over a small packed scene and checks position, sampling, events,
 * movement, the pushed state and saving. The fixture packs the animations and gives the owner a
 * three-bone skeleton; playing then creates an instance, opens its envelope and initialises it.
 * From there update advances the position and derives the frame pair from it, and sample reads a
 * bone at that point, so update has to come first. Position runs from 0 to 1 over the 25 steps
 * between 26 frames, one second at speed 1.
 */
#include "AnimFiles.h"
#include "support/Bytes.h"
#include "SceneDataFixture.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationInstance.h"
#include "TestOwner.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

std::vector<uint8_t> textBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class AnimationInstanceTest : public test::SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        // The order fixes the bone indices used with sample: hips 0, lid 1, root 2.
        for (const char* bone : {"hips", "lid", "root"})
            owner.bones.add(bone);
        KzAnimData walk = test::movingAnimation(26, {"hips", "root"}, true);
        ParticleLink dust;
        dust.name = "dust";
        walk.particleLinks.push_back(dust);
        KzAnimData many = test::movingAnimation(26, {"root"});
        // 65 events are one more than the 64-bit event mask can track.
        for (int i = 0; i < 65; ++i)
            many.events.push_back({"e" + std::to_string(i), 2, 30});
        ASSERT_TRUE(build({file(".ani4", "walk", test::fileBytes(walk)),
            file(".events", "walk", textBytes("10..20 sound=step\n")),
            file(".ani4", "door", test::fileBytes(test::movingAnimation(26, {"chest:lid"}))),
            file(".ani4", "still", test::fileBytes(test::movingAnimation(1, {"root"}))),
            file(".ani4", "many", test::fileBytes(many)),
            file(".ani4", "tail", test::fileBytes(test::movingAnimation(26, {"tail"})))}));
    }

    // An initialised instance at full weight.
    std::unique_ptr<AnimationInstance> playing(const char* name, uint32_t flags = 0)
    {
        auto instance = AnimationInstance::create(animations.findOrCreate(name), owner, flags);
        // A low level of 1 and a fade-in of zero length leave no ramp, so the tests need not wait
        // for the weight to rise.
        instance->envelope.low = 1.0f;
        instance->envelope.beginFadeIn(0.0, 0.0);
        instance->envelope.restart();
        EXPECT_TRUE(instance->initialise()) << name;
        return instance;
    }

    static void release(std::unique_ptr<AnimationInstance>& instance)
    {
        // Release comes before destruction because it ends the particle links, and an instance
        // destroyed while still pushed logs an error.
        instance->release();
        instance.reset();
    }

    test::TestOwner owner;
    AnimationDataManager animations{context};
};

TEST_F(AnimationInstanceTest, PositionLoopsOrStopsAtTheEnd)
{
    auto looping = playing("walk", AnimationInstance::LOOP);
    auto once = playing("door");
    for (AnimationInstance* i : {looping.get(), once.get()}) {
        i->update(0.0, true);
        i->position = 0.98;
        // 0.05 seconds add 0.05, giving 1.03: the looping instance wraps to 0.03 and the other is
        // held at 1.
        i->update(0.05, true);
    }
    EXPECT_NEAR(looping->position, 0.03, 1e-9);
    EXPECT_EQ(once->position, 1.0);
    once->update(0.5, true);
    EXPECT_EQ(once->position, 1.0);
    EXPECT_EQ(once->frameA, 25);
    release(looping);
    release(once);
}

TEST_F(AnimationInstanceTest, TwentySixFramesPlayOncePerSecondAtSpeedOne)
{
    auto door = playing("door");
    door->update(0.0, true);
    door->update(0.04, true);
    EXPECT_NEAR(door->position, 1.0 / 25.0, 1e-9);
    EXPECT_EQ(door->frameA, 1);
    // With the first step this makes 24 of 25, position 0.96; at double speed 0.02 seconds then
    // cover the last 0.04.
    for (int i = 1; i < 24; ++i)
        door->update(0.04, true);
    EXPECT_LT(door->position, 1.0);
    door->setSpeed(2.0f);
    door->update(0.02, true);
    EXPECT_NEAR(door->position, 1.0, 1e-9);
    release(door);
}

TEST_F(AnimationInstanceTest, OneFrameAnimationStaysOnItsFrame)
{
    auto still = playing("still");
    // With a single frame the last index is 0, so its inverse is set to 0 in place of a division
    // by zero.
    EXPECT_EQ(still->inverseLastFrame, 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(still->update(0.5, true));
    EXPECT_EQ(still->position, 0.0);
    BoneTransform t;
    still->weight = 1.0f;
    EXPECT_TRUE(still->sample(2, t, 1.0f, 0));
    EXPECT_EQ(t.translation.x, 0.0f);
    release(still);
}

TEST_F(AnimationInstanceTest, SamplesInterpolateBetweenFramesAndMapBonesByName)
{
    auto walk = playing("walk", AnimationInstance::LOOP);
    walk->update(0.0, true);
    walk->update(0.1, true); // 2.5 frames
    EXPECT_EQ(walk->frameA, 2);
    EXPECT_NEAR(walk->fraction, 0.5, 1e-6);
    BoneTransform t;
    walk->weight = 1.0f;
    ASSERT_TRUE(walk->sample(0, t, 1.0f, 0));
    EXPECT_NEAR(t.translation.x, 2.5f, 1e-5);
    EXPECT_FALSE(walk->sample(1, t, 1.0f, 0)) << "no track lid";
    EXPECT_FALSE(walk->sample(3, t, 1.0f, 0)) << "outside the skeleton";

    auto door = playing("door"); // its track is named "chest:lid"
    door->update(0.0, true);
    door->position = 0.2;
    // An update of zero time derives the frames again from the position set by hand: 0.2 * 25 is
    // frame 5.
    door->update(0.0, true);
    ASSERT_TRUE(door->sample(1, t, 1.0f, 0));
    EXPECT_NEAR(t.translation.x, 5.0f, 1e-5);

    auto tail = AnimationInstance::create(animations.findOrCreate("tail"), owner, 0);
    EXPECT_FALSE(tail->initialise()) << "no bone in common";
    auto missing = AnimationInstance::create(animations.findOrCreate("fly"), owner, 0);
    EXPECT_FALSE(missing->initialise());
    EXPECT_TRUE(missing->flags() & AnimationInstance::FAILED);
    release(walk);
    release(door);
}

// Enter at 10 and leave at 20 fire once each while play passes them.
TEST_F(AnimationInstanceTest, EventsFireOnceWhenPlayPassesTheirFrames)
{
    auto walk = playing("walk");
    EXPECT_EQ(owner.journal, std::vector<std::string>{"start dust"});
    owner.journal.clear();
    for (int i = 0; i < 30; ++i)
        walk->update(0.04, false);
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"enter walk sound=step", "leave walk sound=step"}));
    owner.journal.clear();
    walk->release();
    EXPECT_EQ(owner.journal, std::vector<std::string>{"remove dust"});
    walk.reset();
    owner.journal.clear();

    auto many = playing("many");
    // Five steps reach frame 5, past the start at 2. The leave at 30 lies beyond the last frame,
    // so the 64 entries are all enters, and the 65th event has no bit in the mask.
    for (int i = 0; i < 5; ++i)
        many->update(0.04, false);
    EXPECT_EQ(owner.journal.size(), 64u);
    EXPECT_TRUE(logged("Can't set bit 64: out of data range [0..64]"));
    release(many);
}

// The movement bone itself stays still; its way is gathered as a delta, across the wrap too.
TEST_F(AnimationInstanceTest, MovementBoneGathersItsMotionAsADelta)
{
    auto walk = playing("walk", AnimationInstance::LOOP);
    BoneTransform out;
    walk->update(0.0, true);
    // The weight is set after update and before sample, which scales the gathered motion by it.
    walk->weight = 1.0f;
    ASSERT_TRUE(walk->sample(2, out, 1.0f, AnimationInstance::BONE_MOVEMENT));
    EXPECT_EQ(out, BoneTransform::zero());
    walk->update(0.2, true); // frame 5
    walk->weight = 1.0f;
    walk->sample(2, out, 1.0f, AnimationInstance::BONE_MOVEMENT);
    EXPECT_NEAR(walk->rootMotion.delta.translation.x, 5.0f, 1e-4);
    walk->position = 0.96; // frame 24
    walk->update(0.08, true); // past the end to frame 1
    walk->weight = 0.5f;
    walk->sample(2, out, 1.0f, AnimationInstance::BONE_MOVEMENT);
    // From 5 to 24 was never sampled; from 24 to the end (25) and from 0 to 1, at half weight.
    EXPECT_NEAR(walk->rootMotion.delta.translation.x, 5.0f + (25.0f - 5.0f) * 0.5f + 0.5f, 1e-3);
    release(walk);
}

TEST_F(AnimationInstanceTest, InactiveEnvelopeResetsAndPops)
{
    auto walk = playing("walk");
    ASSERT_TRUE(walk->push());
    EXPECT_TRUE(walk->flags() & AnimationInstance::PUSHED);
    walk->update(0.4, true);
    EXPECT_GT(walk->position, 0.0);
    walk->envelope.stop();
    // With the envelope stopped, update still returns true, but it rewinds the position and pops
    // the instance itself, so the pop that follows has nothing to undo and fails.
    EXPECT_TRUE(walk->update(0.04, true));
    EXPECT_EQ(walk->position, 0.0);
    EXPECT_FALSE(walk->flags() & AnimationInstance::PUSHED);
    EXPECT_FALSE(walk->pop());
    EXPECT_TRUE(logged("Animation [walk]->[chest] (chest_model): Can't pop animation from stack: Push first"));
    release(walk);

    // An instance deleted while pushed says so and leaves no stale entry in the record.
    auto dropped = playing("walk");
    ASSERT_TRUE(dropped->push());
    // No release here: the destructor itself has to take the instance out of the record's
    // references, which would otherwise keep a dangling pointer.
    dropped.reset();
    EXPECT_TRUE(logged("Animation [walk]->[chest] (chest_model): Pop before desctructor call"));
    EXPECT_TRUE(animations.findOrCreate("walk").references().empty());
}

// The record: u16 name length and name, 56 bytes of position fields, the envelope, channel,
// flags, the event mask and the 104-byte root-motion state.
TEST_F(AnimationInstanceTest, SaveRecordIsTheGoldenLayout)
{
    auto walk = playing("walk", AnimationInstance::LOOP);
    walk->update(0.0, true);
    walk->update(0.1, true);
    walk->setChannel(3);
    walk->eventMask = 0x100000001ull;
    MemoryStream envelope(true);
    // The envelope's own bytes are reused in the golden record, which thus checks their place and
    // length but not their content.
    ASSERT_EQ(walk->envelope.write(envelope), BlenderHeader::kStreamSize);

    test::Bytes golden;
    // Position 0.1 is 2.5 frames, hence the pair 2 and 3 below. The four zero bytes are padding
    // that brings the next f64 to offset 32 of the block.
    golden.u16(4).text("walk").f64(0.0).f64(0.1).f32(1.0f).f32(1.0f).i32(25).zeros(4).f64(1.0 / 25.0);
    golden.i32(2).i32(3).f64(walk->fraction);
    golden.raw(envelope.data(), size_t(envelope.size()));
    golden.u32(3).u32(walk->flags()).u32(1).u32(1);
    golden.u8(0).zeros(3).f32(0.0f).i32(0).i32(1).f64(0.0);
    for (float v : BoneTransform::zero().components())
        golden.f32(v);
    for (float v : BoneTransform::zero().components())
        golden.f32(v);
    ASSERT_EQ(golden.size(), 2u + 4 + 56 + 81 + 16 + 104);
    // Nothing has been sampled, so the frames of the previous sample are given the values 0 and 1
    // already written into the golden bytes.
    walk->rootMotion.previousFrameA = 0;
    walk->rootMotion.previousFrameB = 1;

    MemoryStream out(true);
    ASSERT_EQ(walk->save(out), int32_t(golden.size()));
    ASSERT_EQ(out.size(), int32_t(golden.size()));
    EXPECT_EQ(std::memcmp(out.data(), golden.data.data(), golden.size()), 0);

    out.setPosition(0);
    std::unique_ptr<AnimationInstance> back;
    ASSERT_EQ(AnimationInstance::load(out, owner, animations, back), int32_t(golden.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->position, walk->position);
    EXPECT_EQ(back->channel(), 3u);
    EXPECT_EQ(back->eventMask, walk->eventMask);
    EXPECT_TRUE(back->flags() & AnimationInstance::RESTORED);
    release(back);
    release(walk);
}

TEST_F(AnimationInstanceTest, LoadRefusesBadRecordsAndKeepsEmptySlots)
{
    test::Bytes empty;
    // A name length of 0 stands for an empty slot: its two bytes are consumed and no instance
    // results, which is not an error.
    empty.u16(0);
    MemoryStream in(static_cast<const void*>(empty.data.data()), int32_t(empty.size()));
    std::unique_ptr<AnimationInstance> loaded;
    EXPECT_EQ(AnimationInstance::load(in, owner, animations, loaded), 2);
    EXPECT_EQ(loaded, nullptr);

    auto walk = playing("walk");
    for (uint32_t channel : {5u, 0xffffffffu}) {
        MemoryStream out(true);
        ASSERT_GT(walk->save(out), 0);
        const int32_t channelAt = 2 + 4 + 56 + BlenderHeader::kStreamSize;
        // The channel lies at 2 + 4 + 56 + 81 = 143, an odd offset, so memcpy avoids an unaligned
        // write.
        std::memcpy(out.data() + channelAt, &channel, 4);
        out.setPosition(0);
        EXPECT_LT(AnimationInstance::load(out, owner, animations, loaded), 0) << channel;
        EXPECT_EQ(loaded, nullptr);
    }
    MemoryStream out(true);
    ASSERT_GT(walk->save(out), 0);
    MemoryStream cut(out.data(), out.size() - 1);
    EXPECT_LT(AnimationInstance::load(cut, owner, animations, loaded), 0);
    release(walk);
}

} // namespace
} // namespace qm
