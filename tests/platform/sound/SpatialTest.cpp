/*
 * Checks how distance, direction, speed and the deferred or immediate way of setting values change
 * what a 3D buffer sounds like. SetUp starts a looping buffer whose samples are all 10000, so one
 * mixed frame shows the gain of each channel directly, wherever the play cursor stands. Tests then
 * move the source or the listener and compare the next frame. Pitch is read from the play cursor
 * instead, since a constant signal sounds the same at any speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SoundFixture.h"

namespace qm::sound::test {
namespace {

// An effect buffer of constant samples playing looping, with its 3D buffer and the listener.
class SpatialTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        BufferDesc desc;
        desc.flags = bufcaps::PrimaryBuffer | bufcaps::Ctrl3D;
        ASSERT_EQ(device->createBuffer(desc, primary), Result::Ok);
        ASSERT_EQ(primary->getListener(listener), Result::Ok);
        // The mute flag matters only to a source beyond its maximum distance; the test for that
        // makes a second buffer without it.
        buffer = monoBuffer(EffectFlags | bufcaps::Mute3DAtMaxDistance, Rate);
        write(*buffer, 0, std::vector<std::int16_t>(Rate, 10000));
        ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
        ASSERT_EQ(buffer->get3DBuffer(buffer3D), Result::Ok);
    }

    void setListener(const ListenerParameters& params, std::uint32_t apply)
    {
        ASSERT_EQ(listener->setAllParameters(params, apply), Result::Ok);
    }

    std::unique_ptr<Buffer> primary;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<Buffer> buffer;
    std::unique_ptr<Buffer3D> buffer3D;
};

TEST_F(SpatialTest, DeferredParametersWaitForTheCommit)
{
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{10000, 10000}));
    ASSERT_EQ(buffer3D->setPosition({0.0f, 0.0f, 4.0f}, apply::Deferred), Result::Ok);
    ListenerParameters params;
    params.rolloffFactor = 0.2f;
    setListener(params, apply::Deferred);
    // Both changes are still waiting, so the source is heard as if it had not moved.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{10000, 10000}));

    // What was set is read back before it is committed.
    BufferParameters3D set;
    ASSERT_EQ(buffer3D->getAllParameters(set), Result::Ok);
    EXPECT_EQ(set.position, (Vector3{0.0f, 0.0f, 4.0f}));
    ListenerParameters read;
    ASSERT_EQ(listener->getAllParameters(read), Result::Ok);
    EXPECT_EQ(read.rolloffFactor, 0.2f);

    // Commits the buffer's position and the listener's rolloff together: at distance 4 the gain
    // becomes 1 / (1 + 0.2 × 3) = 0.625.
    ASSERT_EQ(listener->commitDeferredSettings(), Result::Ok);
    // Inside the minimum distance (1) the gain is 1; beyond it min / (min + rolloff × (d - min)).
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{6250, 6250}));
    params.rolloffFactor = 1.0f;
    // With rolloff 1 the gain is 1 / (1 + 3) = 0.25, and no commit is needed.
    setListener(params, apply::Immediate);
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{2500, 2500}));
}

TEST_F(SpatialTest, AnImmediateChangeLeavesOtherDeferredValuesWaiting)
{
    ASSERT_EQ(buffer3D->setMinDistance(2.0f, apply::Deferred), Result::Ok);
    ASSERT_EQ(buffer3D->setPosition({0.0f, 0.0f, 4.0f}, apply::Immediate), Result::Ok);
    // The position counts at once but the minimum distance is still 1, which gives 1 / 4 of 10000.
    // Had the immediate call committed everything, this would already be 5000.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{2500, 2500}));
    BufferParameters3D set;
    ASSERT_EQ(buffer3D->getAllParameters(set), Result::Ok);
    EXPECT_EQ(set.minDistance, 2.0f);
    EXPECT_EQ(set.position, (Vector3{0.0f, 0.0f, 4.0f}));
    ASSERT_EQ(listener->commitDeferredSettings(), Result::Ok);
    // Now the minimum distance is 2 as well: 2 / (2 + (4 - 2)) = 0.5.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{5000, 5000}));
}

TEST_F(SpatialTest, ABufferGoneIsNotHeardThroughItsHeld3DBuffer)
{
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{10000, 10000}));
    // buffer3D outlives its buffer here. Its setters must still answer Ok, and the source must
    // fall silent although it was looping.
    buffer.reset();
    EXPECT_EQ(buffer3D->setPosition({0.0f, 0.0f, 0.5f}, apply::Immediate), Result::Ok);
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{0, 0}));
}

TEST_F(SpatialTest, ASourceToOneSideIsLouderThere)
{
    ASSERT_EQ(buffer3D->setPosition({2.0f, 0.0f, 0.0f}, apply::Immediate), Result::Ok);
    // Distance 2 gives a gain of 0.5, so the near ear gets 5000, and the far ear gets half of
    // that.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{2500, 5000}));

    // The listener turned round: the same source is now on its left.
    ListenerParameters params;
    params.orientFront = {0.0f, 0.0f, -1.0f};
    setListener(params, apply::Immediate);
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{5000, 2500}));

    // Head-relative positions are taken in the listener's own frame.
    ASSERT_EQ(buffer3D->setMode(mode3d::HeadRelative, apply::Immediate), Result::Ok);
    // The source lies at +x of the listener's own frame, so turning the listener no longer matters
    // and the right is louder again.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{2500, 5000}));
    ASSERT_EQ(buffer3D->setMode(mode3d::Disable, apply::Immediate), Result::Ok);
    // Disabling 3D drops both distance and side, and the samples come through unchanged.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{10000, 10000}));
}

TEST_F(SpatialTest, BeyondTheMaximumDistanceTheGainHoldsOrMutes)
{
    ASSERT_EQ(buffer3D->setPosition({0.0f, 0.0f, 9.0f}, apply::Immediate), Result::Ok);
    ASSERT_EQ(buffer3D->setMaxDistance(4.0f, apply::Immediate), Result::Ok);
    // Distance 9 is past the maximum of 4 and this buffer carries the mute flag.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{0, 0}));

    auto held = monoBuffer(EffectFlags, 4);
    write(*held, 0, std::vector<std::int16_t>(4, 10000));
    std::unique_ptr<Buffer3D> held3D;
    ASSERT_EQ(held->get3DBuffer(held3D), Result::Ok);
    BufferParameters3D params;
    params.position = {0.0f, 0.0f, 9.0f};
    params.maxDistance = 4.0f;
    ASSERT_EQ(held3D->setAllParameters(params, apply::Immediate), Result::Ok);
    ASSERT_EQ(buffer->stop(), Result::Ok);
    ASSERT_EQ(held->play(play::Looping), Result::Ok);
    // Without the flag the gain stays at its value for the maximum distance, 1 / (1 + 3) = 0.25,
    // and does not fall on to 1 / 9.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{2500, 2500}));
}

TEST_F(SpatialTest, ASourceMovingAwayPlaysSlower)
{
    BufferParameters3D params;
    params.position = {0.0f, 0.0f, 1.0f};
    // The source moves straight away from the listener at a tenth of 343, the speed of sound used
    // below, so it plays 1.1 times slower.
    params.velocity = {0.0f, 0.0f, 34.3f};
    ASSERT_EQ(buffer3D->setAllParameters(params, apply::Immediate), Result::Ok);
    output->step(1100);
    std::uint32_t playCursor = 0;
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    EXPECT_EQ(playCursor, 1000u * 2); // 1100 × 343 / 377.3
}

TEST_F(SpatialTest, ParametersAreChecked)
{
    EXPECT_EQ(buffer3D->setMode(3, apply::Immediate), Result::InvalidParam);
    EXPECT_EQ(buffer3D->setMinDistance(0.0f, apply::Immediate), Result::InvalidParam);
    EXPECT_EQ(buffer3D->setPosition({}, 2), Result::InvalidParam);
    EXPECT_EQ(buffer3D->setPosition({std::nanf(""), 0.0f, 0.0f}, apply::Immediate), Result::InvalidParam);
    BufferParameters3D wrongSize;
    wrongSize.size = 60;
    EXPECT_EQ(buffer3D->setAllParameters(wrongSize, apply::Immediate), Result::InvalidParam);
    ListenerParameters params;
    params.rolloffFactor = 10.5f;
    EXPECT_EQ(listener->setAllParameters(params, apply::Immediate), Result::InvalidParam);
    // Put back in range, so that the distance factor is the only value left to refuse.
    params.rolloffFactor = 1.0f;
    params.distanceFactor = 0.0f;
    EXPECT_EQ(listener->setAllParameters(params, apply::Immediate), Result::InvalidParam);

    // VoiceFlags lack the 0x10 bit that EffectFlags have, and such a buffer offers neither a 3D
    // buffer nor a listener.
    auto flat = monoBuffer(VoiceFlags, 4);
    std::unique_ptr<Buffer3D> none;
    EXPECT_EQ(flat->get3DBuffer(none), Result::NoInterface);
    std::unique_ptr<Listener> noListener;
    EXPECT_EQ(flat->getListener(noListener), Result::NoInterface);
}

} // namespace
} // namespace qm::sound::test
