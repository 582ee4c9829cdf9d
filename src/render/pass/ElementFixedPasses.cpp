/*
 * Draws element materials with fixed-function texture stages instead of shaders. Each pass follows
 * one path: fixedMaterial() drops the draw without a cache, a material or any opacity, then
 * transforms and lights are set up, textures and stages filled, the next stage disabled, render
 * states written and the element drawn. The lit lightmap pass draws twice, with the lights blended
 * over the unlit result. Stage and render states stay in the shared cache after a draw, so passes
 * write again what they rely on.
 */
#include "core/math/SaturatingCast.h"
#include "platform/gfx/RenderStates.h"
#include "render/DeviceStateCache.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/TextureBinding.h"
#include "render/pass/ElementPasses.h"
#include "render/pass/PassElement.h"
#include "render/pass/PassState.h"
#include "render/shader/ShaderDrawState.h"
#include "render/texture/TextureHandle.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

using gfx::TextureOp;
namespace arg = gfx::texarg;
using Cache = DeviceStateCache;

// One texture stage's settings. The passes fill it by position, so the field order is part of
// their meaning.
struct StageSetup {
    TextureOp colorOp;
    uint32_t colorArg1, colorArg2;
    TextureOp alphaOp;
    uint32_t alphaArg1, alphaArg2;
    uint32_t index;
};

uint32_t op(TextureOp o)
{
    return uint32_t(o);
}

void stage(Cache& cache, int32_t s, const StageSetup& st)
{
    cache.setStageState(s, Cache::COLOROP, op(st.colorOp));
    cache.setStageState(s, Cache::COLORARG1, st.colorArg1);
    cache.setStageState(s, Cache::COLORARG2, st.colorArg2);
    cache.setStageState(s, Cache::ALPHAOP, op(st.alphaOp));
    cache.setStageState(s, Cache::ALPHAARG1, st.alphaArg1);
    cache.setStageState(s, Cache::ALPHAARG2, st.alphaArg2);
    cache.setStageState(s, Cache::TEXCOORDINDEX, st.index);
    cache.setStageState(s, Cache::TEXTURETRANSFORMFLAGS, 0);
    cache.setStageState(s, Cache::RESULTARG, arg::Current);
}

void disable(Cache& cache, int32_t s)
{
    // A disabled colour operation ends the stage chain, so the stages after this one need no
    // reset.
    cache.setStageState(s, Cache::COLOROP, op(TextureOp::Disable));
    cache.setStageState(s, Cache::ALPHAOP, op(TextureOp::Disable));
    cache.setStageState(s, Cache::TEXCOORDINDEX, 0);
    cache.setStageState(s, Cache::TEXTURETRANSFORMFLAGS, 0);
    cache.setStageState(s, Cache::RESULTARG, arg::Current);
}

// Red, green and blue scaled and clamped to 1.0, with the clamped alpha in the top byte.
uint32_t packed(float r, float g, float b, float a, float scale)
{
    // Cuts only the upper end, after scaling: at scale 0.5, 1.6 gives 0.8, while 2.4 gives 1.2 and
    // is cut to 1.0.
    const auto c = [](float v) { return std::min(v, 1.0f); };
    const uint32_t alpha = unitByte(a);
    return alpha << 24 | packColorRGB(c(r * scale), c(g * scale), c(b * scale));
}

uint32_t ambientHalf(const Material& m)
{
    // An ambient of 0.8 is stored as 0.4, which a Modulate2x stage doubles to 0.8 again; alpha is
    // the opacity and is not halved.
    const auto& a = m.color(Material::Ambient);
    return packed(a[0], a[1], a[2], m.opacityCopy(), 0.5f);
}

// The material and state cache of a fixed-function pass; none when nothing is to be drawn.
Material* fixedMaterial(PassElement& element, int32_t materialIndex, Cache*& cache)
{
    cache = MaterialEnvironment::current().cache;
    Material* m = element.material(materialIndex);
    return cache && m && m->opacityCopy() != 0.0f ? m : nullptr;
}

void bindSlot(const Material& m, int32_t slot, int32_t stageIndex)
{
    TextureBinding::bind(m.slot(slot), stageIndex, m.textureClass(slot), false);
}

} // namespace

int32_t renderElementFixedDiffusePass(PassElement& element, int32_t materialIndex)
{
    Cache* cache = nullptr;
    Material* m = fixedMaterial(element, materialIndex, cache);
    if (!m)
        return 0;
    element.setupTransformAndLights(materialIndex, 1);
    bindSlot(*m, Material::Diffuse, 0);
    stage(*cache, 0, {TextureOp::Modulate2x, arg::Texture, arg::TFactor, TextureOp::Modulate, arg::Texture, arg::TFactor, 0});
    disable(*cache, 1);
    cache->setRenderState(Cache::LIGHTING, 0);
    cache->setRenderState(Cache::COLORVERTEX, 0);
    cache->setRenderState(Cache::TEXTUREFACTOR, ambientHalf(*m));
    cache->setRenderState(Cache::AMBIENT, 0);
    PassState::solidFill();
    element.drawLod(materialIndex);
    return 0;
}

int32_t renderElementFixedLightmapPass(PassElement& element, int32_t materialIndex)
{
    Cache* cache = nullptr;
    Material* m = fixedMaterial(element, materialIndex, cache);
    if (!m)
        return 0;
    element.setupTransformAndLights(materialIndex, 1);
    bindSlot(*m, Material::Diffuse, 0);
    stage(*cache, 0, {TextureOp::Modulate, arg::Texture, arg::TFactor, TextureOp::Modulate, arg::Texture, arg::TFactor, 0});
    bindSlot(*m, Material::Lightmap, 1);
    // Colour is the lightmap times the stage 0 result, doubled; alpha is passed through from stage
    // 0, so the lightmap's own alpha has no effect. The lightmap uses coordinate set 1.
    stage(*cache, 1, {TextureOp::Modulate2x, arg::Texture, arg::Current, TextureOp::SelectArg1, arg::Current, arg::Current, 1});
    disable(*cache, 2);
    cache->setRenderState(Cache::LIGHTING, 0);
    cache->setRenderState(Cache::COLORVERTEX, 0);
    const auto& main = m->color(Material::MainColor);
    const auto& global = m->color(Material::GlobalColor);
    // Main 0.6 plus global 0.2 is halved to 0.4 here, and the doubling in stage 1 restores 0.8.
    cache->setRenderState(Cache::TEXTUREFACTOR, packed(main[0] + global[0], main[1] + global[1], main[2] + global[2],
                                                       m->opacityCopy(), 0.5f));
    PassState::solidFill();
    element.drawLod(materialIndex);
    return 0;
}

int32_t renderElementFixedLightmapLitPass(PassElement& element, int32_t materialIndex, int32_t lightPass)
{
    Cache* cache = nullptr;
    Material* m = fixedMaterial(element, materialIndex, cache);
    if (!m)
        return 0;
    // Half the fog when the lights' draw is added on top, so that the sum fogs fully.
    m->setFogFactor(1.0f / (1.0f + (lightPass >= 0 ? 1.0f : 0.0f)));
    // The base draw comes first since the lights are blended onto it. The fog factor is 1 / (1 +
    // 1) = 0.5 when they follow, and 1 when lightPass is negative.
    renderElementFixedLightmapPass(element, materialIndex);
    if (lightPass < 0)
        return 0;
    element.setupTransformAndLights(materialIndex, 0);
    gfx::Material device;
    m->fixedFunctionMaterial(device);
    // The first draw already holds the unlit part, so the ambient term is zeroed, here and in the
    // AMBIENT state, to leave out a second helping of it.
    device.ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    cache->setMaterial(device);
    bindSlot(*m, Material::Diffuse, 0);
    stage(*cache, 0, {TextureOp::Modulate, arg::Texture, arg::Diffuse, TextureOp::Modulate, arg::Texture, arg::TFactor, 0});
    disable(*cache, 1);
    cache->setRenderState(Cache::LIGHTING, 1);
    cache->setRenderState(Cache::COLORVERTEX, 0);
    const uint32_t ambient = m->clampedAmbient();
    // Stage 0 reads the factor for alpha only, which is why the top byte is replaced by the
    // opacity.
    cache->setRenderState(Cache::TEXTUREFACTOR, (ambient & 0x00FFFFFFu) |
                                                    (unitByte(m->opacityCopy()) << 24));
    cache->setRenderState(Cache::AMBIENT, 0);
    PassState::solidFill();
    PassState::blend(7);
    element.draw(materialIndex);
    return 0;
}

int32_t renderElementFixedDiffuseLitPass(PassElement& element, int32_t materialIndex, int32_t lightPass)
{
    if (lightPass < 0)
        return renderElementFixedDiffusePass(element, materialIndex);
    Cache* cache = nullptr;
    Material* m = fixedMaterial(element, materialIndex, cache);
    if (!m)
        return 0;
    element.setupTransformAndLights(materialIndex, 0);
    gfx::Material device;
    m->fixedFunctionMaterial(device);
    cache->setMaterial(device);
    bindSlot(*m, Material::Diffuse, 0);
    stage(*cache, 0, {TextureOp::Modulate2x, arg::Texture, arg::Diffuse, TextureOp::Modulate, arg::Texture, arg::TFactor, 0});
    disable(*cache, 1);
    cache->setRenderState(Cache::LIGHTING, 1);
    cache->setRenderState(Cache::COLORVERTEX, 0);
    // One value serves twice: its alpha is the opacity that stage 0 multiplies in, its colour the
    // halved ambient light that the doubling stage brings back.
    const uint32_t factor = ambientHalf(*m);
    cache->setRenderState(Cache::TEXTUREFACTOR, factor);
    cache->setRenderState(Cache::AMBIENT, factor);
    PassState::solidFill();
    element.draw(materialIndex);
    return 0;
}

// Picks the animation frame from the clock and binds it to stage 0. False means that the slot is
// empty or its handle unused and nothing was bound, so the caller has to bind a texture itself.
bool bindFixedWaterTexture(float phase)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    TextureHandle* h = env.systemTexture(MaterialEnvironment::kWaterLsX);
    if (!h || !h->used())
        return false;
    if (!h->handler())
        h->allocateDefault(0, false);
    const int64_t n = h->frameCount() + 1;
    // The animation advances by half frames a second, about two seconds a loop. With a
    // frameCount() of 31, n is 32 and half is 16; at 2.5 seconds and phase 0 the product is 40,
    // and 40 % 32 is frame 8.
    const int64_t half = int64_t(double(n) * 0.5);
    const double t = env.time();
    const int64_t frame = int64_t(double(half) * phase * 0.3 + double(half) * t) % n;
    // The remainder takes the sign of its dividend, so a negative phase can give, say, -3, which
    // becomes 29 when n is 32.
    h->setCurrentFrame(int32_t(frame < 0 ? frame + n : frame));
    TextureBinding::bind(*h, 0, 0, false);
    return true;
}

int32_t renderElementFixedWaterPass(PassElement& element, int32_t materialIndex)
{
    Cache* cache = nullptr;
    Material* m = fixedMaterial(element, materialIndex, cache);
    if (!m)
        return 0;
    element.setupTransformAndLights(materialIndex, 0);
    gfx::Material device;
    m->fixedFunctionMaterial(device);
    cache->setMaterial(device);
    if (!bindFixedWaterTexture(0.0f))
        bindSlot(*m, Material::Diffuse, 0);
    stage(*cache, 0, {TextureOp::Modulate2x, arg::Texture, arg::Diffuse, TextureOp::Modulate, arg::Texture, arg::Diffuse, 0});
    disable(*cache, 1);
    cache->setRenderState(Cache::LIGHTING, 1);
    cache->setRenderState(Cache::COLORVERTEX, 1);
    cache->setRenderState(Cache::AMBIENT, ambientHalf(*m));
    cache->setRenderState(Cache::AMBIENTMATERIALSOURCE, uint32_t(gfx::MaterialColorSource::Material));
    // With COLORVERTEX on, the diffuse term and its alpha come from the vertex colour, while
    // ambient stays with the material.
    cache->setRenderState(Cache::DIFFUSEMATERIALSOURCE, uint32_t(gfx::MaterialColorSource::Color1));
    PassState::solidFill();
    PassState::blend(2);
    PassState::alphaTest(0);
    element.drawLod(materialIndex);
    // The other passes here do not write the material sources, so both are put back after the
    // draw.
    cache->setRenderState(Cache::AMBIENTMATERIALSOURCE, uint32_t(gfx::MaterialColorSource::Material));
    cache->setRenderState(Cache::DIFFUSEMATERIALSOURCE, uint32_t(gfx::MaterialColorSource::Material));
    return 0;
}

} // namespace qm
