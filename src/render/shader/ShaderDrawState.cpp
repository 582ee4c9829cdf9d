/*
 * Sends the settings of the next draw: render states go into a DeviceStateCache, stage textures
 * straight to its device. Culling, alpha test, blending and depth each have an applied flag, so
 * code that changes one of those fields must clear the flag or apply() will skip the group. Fog
 * has no flag and is written at every apply(). Textures follow two marks per stage: one says that
 * a binding was asked for, the other that the device already has it.
 */
#include "render/shader/ShaderDrawState.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"

#include <bit>
#include <cmath>

namespace qm {

using gfx::Blend;

namespace {

// The other fields are read only when changes is true. In the first row, mode 0, depth writes are
// on and alpha blending is off, so its One and Zero factors have no visible effect.
struct BlendRow {
    bool changes;
    bool depthWrite;
    bool alphaBlend;
    Blend source;
    Blend destination;
};

// By blend mode; mode 6 leaves every blend state as it is.
constexpr BlendRow kBlendRows[ShaderDrawState::kBlendModes] = {
    {true, true, false, Blend::One, Blend::Zero},
    {true, false, false, Blend::One, Blend::Zero},
    {true, false, true, Blend::SrcAlpha, Blend::InvSrcAlpha},
    {true, true, true, Blend::SrcAlpha, Blend::InvSrcAlpha},
    {true, false, true, Blend::One, Blend::InvSrcAlpha},
    {true, false, true, Blend::Zero, Blend::InvSrcAlpha},
    {false, false, false, Blend::Zero, Blend::Zero},
    {true, false, true, Blend::SrcAlpha, Blend::One},
    {true, false, true, Blend::One, Blend::One},
    {true, false, true, Blend::Zero, Blend::One},
    {true, false, true, Blend::SrcAlpha, Blend::InvDestColor},
    {true, false, true, Blend::InvSrcAlpha, Blend::SrcAlpha},
    {true, true, true, Blend::InvSrcAlpha, Blend::SrcAlpha},
};

// By depth function 1..7.
constexpr gfx::Cmp kDepthFunctions[] = {gfx::Cmp::Always,   gfx::Cmp::Less,      gfx::Cmp::Greater,
                                        gfx::Cmp::Equal,    gfx::Cmp::NotEqual,  gfx::Cmp::LessEqual,
                                        gfx::Cmp::GreaterEqual};

// Render states are passed as plain 32-bit numbers, so each enum is cast to its numeric value
// here.
uint32_t value(auto e)
{
    return static_cast<uint32_t>(e);
}

// Float render states travel as their raw bit pattern: 1.0f must arrive as 0x3F800000, while a
// numeric cast would send 1.
uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The conversion to an integer drops the fraction as truncating first would, and a value
// and its truncation are both below 9e18 or both not.
uint32_t channel(float v)
{
    // A float times 255 fits exactly in a double, so the truncation below works on the true
    // product and not on one already rounded up. 0.5 gives 127.5 and then 127.
    const double scaled = double(v) * 255.0;
    // Only the low 8 bits are kept; values no integer can hold give 0.
    if (!(std::fabs(scaled) < 9.0e18))
        return 0;
    // Out-of-range input wraps and is not clamped: 1.5 gives 382 and keeps 126, -0.1 gives -25 and
    // keeps 231. The step through int64_t matters for negatives, because converting a negative
    // double directly to an unsigned type is undefined.
    return uint32_t(int64_t(scaled)) & 0xFF;
}

} // namespace

// Each channel is already within 0..255, so the shifted parts cannot overlap and the top byte
// stays 0. (1, 0.5, 0) packs to 0xFF7F00.
uint32_t packColorRGB(float red, float green, float blue)
{
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// Only the marks and the texture pointers are cleared. The modes keep their values, so the next
// apply() writes the last settings again, while a stage is left alone until setTexture names it.
void ShaderDrawState::resetFrame()
{
    stageSet.fill(0);
    stageApplied.fill(0);
    stageTextures.fill(nullptr);
    alphaTestApplied = blendApplied = cullApplied = depthApplied = false;
}

// Nothing reaches the device until applyTextures. The pointer is stored without taking a
// reference, so the texture has to stay alive until then. Null is a real binding that empties the
// stage; stageSet is what tells it apart from a stage nobody has set.
void ShaderDrawState::setTexture(int stage, gfx::BaseTexture* texture)
{
    if (stage < 0 || stage >= kStages)
        return;
    stageTextures[size_t(stage)] = texture;
    stageSet[size_t(stage)] = 1;
    stageApplied[size_t(stage)] = 0;
}

void ShaderDrawState::noteTexture(int stage, gfx::BaseTexture* texture)
{
    if (stage < 0 || stage >= kStages)
        return;
    // A binding still pending on this stage is overwritten and will not be sent, because the stage
    // now counts as applied.
    stageTextures[size_t(stage)] = texture;
    stageApplied[size_t(stage)] = 1;
}

// The groups write separate render states, so none of them overrides another.
void ShaderDrawState::apply(DeviceStateCache& cache)
{
    applyFog(cache);
    applyCulling(cache);
    applyAlphaTest(cache);
    applyBlend(cache);
    applyDepth(cache);
    applyTextures(cache);
}

// The colour depends on the blend mode as well as on the fog fields, so running this at every
// apply() lets a change of blend mode alone reach it.
void ShaderDrawState::applyFog(DeviceStateCache& cache) const
{
    // Additive modes fog towards black so that fogged surfaces fade out instead of glowing.
    const bool additive = blendMode == 4 || blendMode == 7 || blendMode == 8;
    const uint32_t color = additive ? 0 : packColorRGB(fogColor[0], fogColor[1], fogColor[2]);
    switch (fogMode) {
    case 0:
        cache.setRenderState(DeviceStateCache::FOGENABLE, 0);
        break;
    case 1:
        cache.setRenderState(DeviceStateCache::FOGENABLE, 1);
        cache.setRenderState(DeviceStateCache::RANGEFOGENABLE, 0);
        // Turning vertex fog off and table fog on makes the device compute fog per pixel.
        cache.setRenderState(DeviceStateCache::FOGVERTEXMODE, value(gfx::FogMode::None));
        cache.setRenderState(DeviceStateCache::FOGTABLEMODE, value(gfx::FogMode::Linear));
        cache.setRenderState(DeviceStateCache::FOGSTART, bits(fogStart));
        cache.setRenderState(DeviceStateCache::FOGEND, bits(fogEnd));
        cache.setRenderState(DeviceStateCache::FOGCOLOR, color);
        break;
    // Both exponential modes read fogStart as the density and do not use fogEnd.
    case 2:
    case 3:
        cache.setRenderState(DeviceStateCache::FOGENABLE, 1);
        cache.setRenderState(DeviceStateCache::FOGVERTEXMODE, value(gfx::FogMode::None));
        cache.setRenderState(DeviceStateCache::FOGTABLEMODE, value(fogMode == 2 ? gfx::FogMode::Exp : gfx::FogMode::Exp2));
        cache.setRenderState(DeviceStateCache::FOGDENSITY, bits(fogStart));
        cache.setRenderState(DeviceStateCache::FOGCOLOR, color);
        break;
    // An unknown mode leaves all fog states as they were, FOGENABLE included.
    default:
        break;
    }
}

void ShaderDrawState::applyCulling(DeviceStateCache& cache)
{
    if (cullApplied)
        return;
    static constexpr gfx::Cull kCull[] = {gfx::Cull::None, gfx::Cull::Cw, gfx::Cull::Ccw};
    if (cullMode >= 0 && cullMode < 3)
        cache.setRenderState(DeviceStateCache::CULLMODE, value(kCull[cullMode]));
    // Set even when cullMode is out of range and nothing was written, so the check is not repeated
    // until the flag is cleared.
    cullApplied = true;
}

void ShaderDrawState::applyAlphaTest(DeviceStateCache& cache)
{
    if (alphaTestApplied)
        return;
    if (alphaTest == 0) {
        cache.setRenderState(DeviceStateCache::ALPHATESTENABLE, 0);
    } else if (alphaTest == 1 || alphaTest == 2) {
        // With GreaterEqual, reference 127 drops pixels whose alpha is below 127, while reference
        // 1 drops only those with alpha 0.
        cache.setRenderState(DeviceStateCache::ALPHAREF, alphaTest == 1 ? 127 : 1);
        cache.setRenderState(DeviceStateCache::ALPHATESTENABLE, 1);
        cache.setRenderState(DeviceStateCache::ALPHAFUNC, value(gfx::Cmp::GreaterEqual));
    }
    alphaTestApplied = true;
}

void ShaderDrawState::applyBlend(DeviceStateCache& cache)
{
    if (!blendApplied) {
        // Mode 6 and modes outside the table write nothing here but still count as applied.
        if (blendMode >= 0 && blendMode < kBlendModes && kBlendRows[blendMode].changes) {
            const BlendRow& row = kBlendRows[blendMode];
            cache.setRenderState(DeviceStateCache::ZWRITEENABLE, row.depthWrite);
            cache.setRenderState(DeviceStateCache::ALPHABLENDENABLE, row.alphaBlend);
            cache.setRenderState(DeviceStateCache::BLENDOP, value(gfx::BlendOp::Add));
            cache.setRenderState(DeviceStateCache::SRCBLEND, value(row.source));
            cache.setRenderState(DeviceStateCache::DESTBLEND, value(row.destination));
            // With separate alpha blending off, the two factors above also govern the alpha
            // channel.
            cache.setRenderState(DeviceStateCache::SEPARATEALPHABLENDENABLE, 0);
        }
        blendApplied = true;
    }
    // Alpha-tested cut-outs with reference 1 draw blended so their soft edges stay smooth;
    // the blend mode is applied again at the next commit.
    if (alphaTest == 2 && blendMode < 2) {
        // Modes 0 and 1 have blending off in the table, so it is turned on over them. ZWRITEENABLE
        // is not touched: mode 0 still writes depth and mode 1 still does not.
        cache.setRenderState(DeviceStateCache::ALPHABLENDENABLE, 1);
        cache.setRenderState(DeviceStateCache::BLENDOP, value(gfx::BlendOp::Add));
        cache.setRenderState(DeviceStateCache::SRCBLEND, value(Blend::SrcAlpha));
        cache.setRenderState(DeviceStateCache::DESTBLEND, value(Blend::InvSrcAlpha));
        cache.setRenderState(DeviceStateCache::SEPARATEALPHABLENDENABLE, 0);
        blendApplied = false;
    }
}

void ShaderDrawState::applyDepth(DeviceStateCache& cache)
{
    if (depthApplied)
        return;
    // Functions count from 1, so 1 reads index 0 (Always) and 7 reads index 6 (GreaterEqual). The
    // default 0 leaves ZFUNC alone.
    if (depthFunction >= 1 && depthFunction <= 7)
        cache.setRenderState(DeviceStateCache::ZFUNC, value(kDepthFunctions[depthFunction - 1]));
    depthApplied = true;
}

void ShaderDrawState::applyTextures(DeviceStateCache& cache)
{
    gfx::Device* device = cache.device();
    for (int stage = 0; stage < kStages; ++stage) {
        const auto s = size_t(stage);
        if (!stageSet[s] || stageApplied[s])
            continue;
        // Without a device the stage stays pending, and a later apply() sends it.
        if (!device)
            continue;
        device->setTexture(uint32_t(stage), stageTextures[s]);
        stageApplied[s] = 1;
    }
}

} // namespace qm
