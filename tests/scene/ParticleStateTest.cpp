/*
 * Checks how ParticleSimulation loads and saves the state of one layer, using bytes laid out by
 * hand. savedLayer builds a 72-byte emitter block, a 4-byte count and one 272-byte particle. The
 * tests load these and save them again, pass three particles through a stream into a second
 * simulation, and feed in broken bytes. Both calls are expected to return the number of bytes
 * handled, and loadState a negative number when it refuses.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestBytes.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

namespace qm {
namespace {

using test::Bytes;

// Appends the double's bit pattern as two 32-bit words, the low one first: 1.0 goes in as 0 and
// then 0x3FF00000.
Bytes& f64(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return b.u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
}

// The emitter block and one particle from their tables of offsets.
Bytes savedLayer(uint32_t count = 1)
{
    Bytes b;
    b.u8(1).zeros(7);                           // 0 active
    f64(b, 0.25);                               // 8 cycle time
    f64(b, 0.5);                                // 16 rate
    f64(b, 1.5);                                // 24 pending
    f64(b, 3.0);                                // 32 previous
    b.f32(0.75f).zeros(4);                      // 40 blend
    f64(b, 2.0);                                // 48 duration
    // 99 times 0.25 is 24.75, held as the lower index, the upper index and the fraction 0.75. The
    // particle's 0.5 gives 49.5 in the same way, so 49, 50 and 0.5.
    b.i32(24).i32(25);                          // 56 curve position of 0.25
    f64(b, 0.75);
    // One particle follows whatever number is written here, which lets a test claim more particles
    // than the bytes hold.
    b.u32(count);
    b.u8(1).zeros(3);                           // 0 drawn
    b.f32(0.5f).f32(0.25f).f32(-0.5f).f32(0.25f); // 4 texture rectangle
    b.f32(1).f32(0.5f).f32(0.25f).f32(0.125f);  // 20 colour
    b.f32(7).f32(8).f32(9);                     // 36 world position
    b.f32(0.3f);                                // 48 width
    b.f32(0).f32(1).f32(0);                     // 52 orientation
    b.f32(0.4f).zeros(4 + 8);                   // 64 height
    b.f32(0.1f).f32(0.5f);                      // 80 life rate, t
    b.f32(1).f32(2).f32(3);                     // 88 position
    b.f32(0).f32(-1).f32(0);                    // 100 gravity direction
    b.f32(4).f32(5).f32(6).zeros(4);            // 112 velocity
    b.f32(2).f32(1).f32(-1).f32(12);            // 128 frame, start, direction, speed
    b.u8(1).zeros(3).f32(0.7f).f32(-1).zeros(4); // 144 vertical flip, angle, rotation direction
    b.i32(49).i32(50);                          // 160 curve position of 0.5
    f64(b, 0.5);
    b.identityPose(6, 6, 6);                    // 176 birth pose
    b.f32(7).f32(8).f32(9);                     // 224 world copy
    b.f32(0).f32(0).f32(1);                     // 236 world velocity
    f64(b, 5.0);                                // 248 age in seconds
    b.f32(1).f32(0.9f).f32(0.8f).zeros(4);      // 256 mean scale, size, rotation factors
    return b;
}

class ParticleStateTest : public ::testing::Test {
protected:
    // The simulations are made for layer 0, so the effect needs one.
    void SetUp() override { effect.layers.resize(1); }
    KzParticleData effect;
    ParticleOwnerState owner;
};

TEST_F(ParticleStateTest, GoldenLayerStateReadsEveryFieldAndWritesTheSameBytes)
{
    const Bytes file = savedLayer();
    // Catches a slip in the hand-made layout before the loader is blamed for it.
    ASSERT_EQ(file.data.size(), 72u + 4u + 272u);
    ParticleSimulation sim(effect, 0);
    MemoryStream in = file.stream();
    ASSERT_EQ(sim.loadState(in, owner), int32_t(file.data.size()));
    const ParticleEmitterState& e = sim.emitter();
    EXPECT_TRUE(e.active);
    EXPECT_EQ(e.cycleTime, 0.25);
    EXPECT_EQ(e.rate, 0.5);
    EXPECT_EQ(e.pending, 1.5);
    EXPECT_EQ(e.previous, 3.0);
    EXPECT_EQ(e.blend, 0.75f);
    EXPECT_EQ(e.duration, 2.0);
    ASSERT_EQ(sim.particles().size(), 1u);
    EXPECT_EQ(owner.liveCount, 1);
    const ParticleRecord& p = sim.particles()[0];
    EXPECT_EQ(p.drawn, 1);
    EXPECT_EQ(p.uWidth, -0.5f);
    EXPECT_EQ(p.colour[3], 0.125f);
    EXPECT_EQ(p.worldPosition, (Vector3{7, 8, 9}));
    EXPECT_FLOAT_EQ(p.width, 0.3f);
    EXPECT_FLOAT_EQ(p.height, 0.4f);
    EXPECT_FLOAT_EQ(p.lifeRate, 0.1f);
    EXPECT_EQ(p.t, 0.5f);
    EXPECT_EQ(p.position, (Vector3{1, 2, 3}));
    EXPECT_EQ(p.velocity, (Vector3{4, 5, 6}));
    EXPECT_EQ(p.animationSpeed, 12.0f);
    EXPECT_EQ(p.verticalFlip, 1);
    EXPECT_EQ(p.rotationDirection, -1.0f);
    EXPECT_EQ(p.birthPose.translation, (Vector3{6, 6, 6}));
    EXPECT_EQ(p.worldVelocity, (Vector3{0, 0, 1}));
    EXPECT_EQ(p.ageSeconds, 5.0);
    EXPECT_FLOAT_EQ(p.rotationFactor, 0.8f);

    MemoryStream out(true);
    // The length must match first, as memcmp reads that many bytes from out. The comparison also
    // covers the gaps and the fields not checked above, such as the gravity direction and the
    // world copy.
    ASSERT_EQ(sim.saveState(out), int32_t(file.data.size()));
    EXPECT_EQ(std::memcmp(out.data(), file.data.data(), file.data.size()), 0);
}

TEST_F(ParticleStateTest, ThreeLiveParticlesComeBackWithTheirLiveCount)
{
    ParticleSimulation saved(effect, 0);
    for (int i = 0; i < 3; ++i) {
        saved.particles().emplace_back().t = 0.1f * float(i);
        ++owner.liveCount;
    }
    MemoryStream out(true);
    ASSERT_GT(saved.saveState(out), 0);
    // A separate owner, so that its count of 3 comes from loadState and not from the increments
    // above.
    ParticleOwnerState loadedOwner;
    ParticleSimulation loaded(effect, 0);
    MemoryStream in(out.data(), out.size());
    ASSERT_EQ(loaded.loadState(in, loadedOwner), out.size());
    EXPECT_EQ(loaded.particles().size(), 3u);
    EXPECT_EQ(loadedOwner.liveCount, 3);
    EXPECT_FLOAT_EQ(loaded.particles()[2].t, 0.2f);
}

TEST_F(ParticleStateTest, BrokenStateIsRefusedAndTheLayerKeepsWhatItHad)
{
    Bytes cut = savedLayer();
    cut.data.pop_back();
    // One byte short; two particles claimed with one present; 16777216 claimed, which at 272 bytes
    // each come to 4563402752, more than 32 bits hold; and 40 bytes, which end inside the emitter
    // block.
    const Bytes cases[] = {cut, savedLayer(2), savedLayer(0x01000000), Bytes().zeros(40)};
    for (const Bytes& bytes : cases) {
        ParticleSimulation sim(effect, 0);
        sim.particles().emplace_back();
        owner.liveCount = 1;
        MemoryStream in = bytes.stream();
        EXPECT_LT(sim.loadState(in, owner), 0);
        EXPECT_EQ(sim.particles().size(), 1u);
        EXPECT_EQ(owner.liveCount, 1);
        // The saved duration is 2.0, so a value still at -1.0 shows that a refused load left the
        // emitter alone as well as the particles.
        EXPECT_EQ(sim.emitter().duration, -1.0);
    }
}

} // namespace
} // namespace qm
