/*
 * Checks how ShaderDrawState::apply turns blend, fog, alpha-test, depth and cull fields into
 * render states, and how packColorRGB packs a colour. The tests fill a state's fields directly,
 * apply it to a cache that has no device, and read the wanted values back. Slots start with a
 * marker value, so a state that apply skipped can be told from one it set to zero. The applied
 * flags on the state carry over between calls, and several tests apply twice to see what is
 * repeated and what is left alone.
 */
#include "render/shader/ShaderDrawState.h"
#include "render/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace qm {
namespace {

using gfx::Blend;

// The cache holds plain uint32_t values, so every expected gfx enum passes through here before it
// is compared.
uint32_t v(auto e)
{
    return static_cast<uint32_t>(e);
}

// Must differ from every value the tests expect. The largest colour here, 0xFF7F00, has a zero top
// byte and cannot collide with it.
constexpr uint32_t kUnwritten = 0xDEADBEEF;

// A cache without a device whose wanted render states all start unwritten.
struct Target {
    Target()
    {
        for (int32_t slot = 0; slot < DeviceStateCache::kRenderStates; ++slot)
            cache.setRenderState(slot, kUnwritten);
    }
    uint32_t operator[](int32_t slot) const { return cache.renderState(slot); }
    // A test can write the marker again to re-arm one slot and watch only the next apply.
    bool written(int32_t slot) const { return cache.renderState(slot) != kUnwritten; }

    DeviceStateCache cache;
};

TEST(ShaderDrawStateTest, EachBlendModeAppliesItsRowOnce)
{
    struct Row {
        uint32_t depthWrite, alphaBlend;
        Blend source, destination;
    };
    // The index is the blend mode. Row 6 is a placeholder that keeps modes 7 to 12 lined up, and a
    // new mode needs its own row because rows[mode] is not range-checked.
    const Row rows[] = {
        {1, 0, Blend::One, Blend::Zero},         {0, 0, Blend::One, Blend::Zero},
        {0, 1, Blend::SrcAlpha, Blend::InvSrcAlpha}, {1, 1, Blend::SrcAlpha, Blend::InvSrcAlpha},
        {0, 1, Blend::One, Blend::InvSrcAlpha},   {0, 1, Blend::Zero, Blend::InvSrcAlpha},
        {0, 0, Blend::Zero, Blend::Zero} /* 6: unchanged */,
        {0, 1, Blend::SrcAlpha, Blend::One},      {0, 1, Blend::One, Blend::One},
        {0, 1, Blend::Zero, Blend::One},          {0, 1, Blend::SrcAlpha, Blend::InvDestColor},
        {0, 1, Blend::InvSrcAlpha, Blend::SrcAlpha}, {1, 1, Blend::InvSrcAlpha, Blend::SrcAlpha},
    };
    for (int32_t mode = 0; mode < ShaderDrawState::kBlendModes; ++mode) {
        // A fresh state and target for each mode keep one mode's writes from hiding another's
        // missing ones.
        ShaderDrawState state;
        Target target;
        state.blendMode = mode;
        state.apply(target.cache);
        EXPECT_TRUE(state.blendApplied);
        // Mode 6 still counts as applied but leaves the blend and depth-write states as they were,
        // so its table row must not be compared.
        if (mode == 6) {
            EXPECT_FALSE(target.written(DeviceStateCache::SRCBLEND));
            EXPECT_FALSE(target.written(DeviceStateCache::ZWRITEENABLE));
            continue;
        }
        const Row& r = rows[mode];
        EXPECT_EQ(target[DeviceStateCache::ZWRITEENABLE], r.depthWrite) << mode;
        EXPECT_EQ(target[DeviceStateCache::ALPHABLENDENABLE], r.alphaBlend) << mode;
        EXPECT_EQ(target[DeviceStateCache::SRCBLEND], v(r.source)) << mode;
        EXPECT_EQ(target[DeviceStateCache::DESTBLEND], v(r.destination)) << mode;
        EXPECT_EQ(target[DeviceStateCache::BLENDOP], v(gfx::BlendOp::Add));
        EXPECT_EQ(target[DeviceStateCache::SEPARATEALPHABLENDENABLE], 0u);
        // Applied: the next commit leaves the blend states alone.
        target.cache.setRenderState(DeviceStateCache::SRCBLEND, kUnwritten);
        // blendApplied is still set, so the marker has to survive. A repeated write would replace
        // it with the row's source factor.
        state.apply(target.cache);
        EXPECT_FALSE(target.written(DeviceStateCache::SRCBLEND));
    }
}

TEST(ShaderDrawStateTest, AdditiveModesFogTowardsBlack)
{
    // Mode 2 is the control: it blends with plain source alpha and keeps the fog colour, while 4,
    // 7 and 8 have to replace it with black.
    for (int32_t mode : {2, 4, 7, 8}) {
        ShaderDrawState state;
        Target target;
        state.fogMode = 2;
        state.fogStart = 0.25f;
        state.fogColor[0] = 1.0f;
        state.fogColor[1] = 0.5f;
        state.fogColor[2] = 0.0f;
        state.blendMode = mode;
        state.apply(target.cache);
        EXPECT_EQ(target[DeviceStateCache::FOGENABLE], 1u);
        EXPECT_EQ(target[DeviceStateCache::FOGTABLEMODE], v(gfx::FogMode::Exp));
        // In the exponential mode fogStart supplies the density. Float states are stored as their
        // bit pattern, not converted to an integer.
        EXPECT_EQ(target[DeviceStateCache::FOGDENSITY], std::bit_cast<uint32_t>(0.25f));
        // Green is 0.5 * 255 = 127.5, truncated to 127 or 0x7F, which gives 0xFF7F00 with full red
        // and no blue.
        EXPECT_EQ(target[DeviceStateCache::FOGCOLOR], mode == 2 ? 0xFF7F00u : 0u) << mode;
    }
}

TEST(ShaderDrawStateTest, FogModesAndColourPacking)
{
    // One state and target go through three applies, so each new fog mode must take effect without
    // any flag being cleared.
    ShaderDrawState state;
    Target target;
    state.fogMode = 1;
    state.fogStart = 10.0f;
    state.fogEnd = 20.0f;
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::FOGTABLEMODE], v(gfx::FogMode::Linear));
    EXPECT_EQ(target[DeviceStateCache::RANGEFOGENABLE], 0u);
    EXPECT_EQ(target[DeviceStateCache::FOGSTART], std::bit_cast<uint32_t>(10.0f));
    EXPECT_EQ(target[DeviceStateCache::FOGEND], std::bit_cast<uint32_t>(20.0f));
    state.fogMode = 3;
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::FOGTABLEMODE], v(gfx::FogMode::Exp2));
    state.fogMode = 0;
    // Re-arms the colour slot, so that a colour write made with fog off would show.
    target.cache.setRenderState(DeviceStateCache::FOGCOLOR, kUnwritten);
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::FOGENABLE], 0u);
    EXPECT_FALSE(target.written(DeviceStateCache::FOGCOLOR));

    EXPECT_EQ(packColorRGB(1.0f, 0.5f, 0.0f), 0xFF7F00u);
    EXPECT_EQ(packColorRGB(2.0f, -1.0f, 0.0f), 0xFE0100u); // the low 8 bits of 510 and -255
    // NaN and infinity pack to 0, and 0.1 * 255 = 25.5 truncates to 25, or 0x19.
    EXPECT_EQ(packColorRGB(std::nanf(""), HUGE_VALF, 0.1f), 0x000019u);
}

// The plain form of a channel: the scaled value truncated, then its low 8 bits.
uint32_t plainChannel(float v)
{
    // A float has 24 significant bits and 255 needs 8, so the product is exact in a double and
    // trunc sees the true value.
    const double scaled = std::trunc(double(v) * 255.0);
    // The negated test also catches NaN, for which every comparison is false. The bound stays
    // below the int64_t maximum of about 9.22e18, past which the cast would be undefined.
    if (!(std::fabs(scaled) < 9.0e18))
        return 0;
    return uint32_t(int64_t(scaled)) & 0xFF;
}

TEST(ShaderDrawStateTest, PackedChannelsMatchThePlainTruncatingForm)
{
    // Every float pattern at a stride that reaches every exponent, with the limits and the
    // values on both sides of the largest convertible magnitude.
    std::vector<float> values;
    // The counter is 64 bits wide because a 32-bit one would wrap and never pass the limit. Each
    // exponent covers 2^23 patterns, so the stride samples it about 2049 times.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093)
        values.push_back(std::bit_cast<float>(uint32_t(bits)));
    const float edge = float(9.0e18 / 255.0);
    for (float f : {0.0f, -0.0f, 1.0f, 0.5f, 0.999999f, 1.0f / 255.0f, edge, std::nextafter(edge, 0.0f),
                    std::nextafter(edge, HUGE_VALF), -edge, HUGE_VALF, -HUGE_VALF, std::nanf("")})
        values.push_back(f);
    for (float f : values) {
        const uint32_t c = plainChannel(f);
        // All three channels get the same input, so the expected byte simply repeats. The fatal
        // check stops at the first mismatch among about a million values.
        ASSERT_EQ(packColorRGB(f, f, f), c << 16 | c << 8 | c) << std::bit_cast<uint32_t>(f);
    }
}

TEST(ShaderDrawStateTest, CutOutAlphaTestBlendsAndReappliesTheBlendMode)
{
    ShaderDrawState state;
    Target target;
    // The cut-out overrides blend mode 0, which by itself would turn blending off with One and
    // Zero.
    state.alphaTest = 2;
    state.blendMode = 0;
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::ALPHAREF], 1u);
    EXPECT_EQ(target[DeviceStateCache::ALPHATESTENABLE], 1u);
    EXPECT_EQ(target[DeviceStateCache::ALPHAFUNC], v(gfx::Cmp::GreaterEqual));
    EXPECT_EQ(target[DeviceStateCache::ALPHABLENDENABLE], 1u);
    EXPECT_EQ(target[DeviceStateCache::SRCBLEND], v(Blend::SrcAlpha));
    EXPECT_EQ(target[DeviceStateCache::DESTBLEND], v(Blend::InvSrcAlpha));
    // Leaving the flag clear is what makes a later commit restore the mode's own blend states,
    // although blendMode itself has not changed.
    EXPECT_FALSE(state.blendApplied);

    // The next commit without the cut-out applies blend mode 0 again.
    state.alphaTest = 0;
    // The field is written directly here, so the test clears the flag itself to have the new
    // alphaTest taken up.
    state.alphaTestApplied = false;
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::ALPHABLENDENABLE], 0u);
    EXPECT_EQ(target[DeviceStateCache::SRCBLEND], v(Blend::One));
    EXPECT_EQ(target[DeviceStateCache::ALPHATESTENABLE], 0u);
    EXPECT_TRUE(state.blendApplied);

    state.alphaTest = 1;
    state.alphaTestApplied = false;
    state.apply(target.cache);
    EXPECT_EQ(target[DeviceStateCache::ALPHAREF], 127u);
}

TEST(ShaderDrawStateTest, DepthFunctionsAndCulling)
{
    const gfx::Cmp functions[] = {gfx::Cmp::Always, gfx::Cmp::Less, gfx::Cmp::Greater, gfx::Cmp::Equal,
                                  gfx::Cmp::NotEqual, gfx::Cmp::LessEqual, gfx::Cmp::GreaterEqual};
    // Value 0 leaves ZFUNC alone and n selects functions[n - 1], so 2 gives Less. Taking f % 3
    // runs each cull mode at least twice alongside.
    for (int32_t f = 0; f <= 7; ++f) {
        ShaderDrawState state;
        Target target;
        state.depthFunction = f;
        state.cullMode = f % 3;
        state.apply(target.cache);
        // Holds for value 0 as well, where no depth function is written.
        EXPECT_TRUE(state.depthApplied);
        if (f == 0)
            EXPECT_FALSE(target.written(DeviceStateCache::ZFUNC));
        else
            EXPECT_EQ(target[DeviceStateCache::ZFUNC], v(functions[f - 1]));
        const gfx::Cull cull[] = {gfx::Cull::None, gfx::Cull::Cw, gfx::Cull::Ccw};
        EXPECT_EQ(target[DeviceStateCache::CULLMODE], v(cull[f % 3]));
    }
}

} // namespace
} // namespace qm
