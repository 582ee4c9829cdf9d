/*
 * Draws water materials as a base draw followed, when a light applies, by an additive light draw.
 * Both entry points share one routine and differ in the shader family and in where the specular
 * setting comes from. Each draw selects a variant, lets the element write its constants and then
 * binds the wave, normal and reflection textures to the samplers that the chosen pixel shader has.
 */
#include "core/log/Log.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/TextureBinding.h"
#include "render/pass/ElementPasses.h"
#include "render/pass/PassElement.h"
#include "render/pass/PassLight.h"
#include "render/pass/PassState.h"
#include "render/shader/MultyShaderWater20.h"
#include "render/shader/MultyShaderWaterNorm20.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

namespace qm {

namespace {

// The first class goes with the wave and normal textures, the second with the sky or mirror
// texture.
constexpr int32_t kWaterClass = 5;
constexpr int32_t kReflectionClass = 2;

// Kinds 26 and 28 have their own water variants; other kinds share digit 0.
int32_t waterDigit(int32_t kind)
{
    return kind == 26 ? 1 : kind == 28 ? 2 : 0;
}

void bindSystemTexture(int32_t slot, const VertexData& sampler)
{
    if (TextureHandle* h = MaterialEnvironment::current().systemTexture(slot))
        TextureBinding::bindStagesAllocating(*h, sampler.registers(), kWaterClass, false);
}

// Makes one draw with the key as the caller left it. False means no shader was found, the material
// has been failed and nothing was drawn.
bool drawWater(MultyShaderWater20& shader, PassElement& element, Material& m, int32_t materialIndex,
               int32_t lightIndex, int32_t subPass, bool reflection, bool additive)
{
    PassState::depth(6);
    if (!PassState::select(shader, m))
        return false;
    PassState::set4(PassState::vertex(), shadervar::TT0, 1, 1, 0, 0);
    element.setShaderConstants(materialIndex, PassState::vertex(), PassState::pixel(), lightIndex, subPass);
    PassState::solidFill();
    if (additive)
        PassState::blend(7);
    bindWaterTextures(PassState::pixel(), PassState::vertex(), reflection);
    element.draw(materialIndex);
    return true;
}

// lightPass decides the draws. Negative gives the base only, 0 gives the base and then the light
// if there is one, and 1 or more gives the light only.
int32_t waterPass(MultyShaderWater20& shader, bool normalMapped, PassElement& element, int32_t materialIndex,
                  int32_t lightIndex, int32_t lightPass, int32_t subPass)
{
    Material* m = element.material(materialIndex);
    if (!m || m->opacityCopy() == 0.0f)
        return 0;
    const VideoSettings& row = MaterialEnvironment::current().settings();
    // The mirror is used only when waterReflection is exactly 1 and details is above 0; otherwise
    // the sky texture takes its place.
    const bool reflection = row.details > 0 && row.waterReflection == 1;
    MultyShaderWater20::Setup& k = shader.key();
    k.bones = m->bones();
    k.ambient = Material::AMBIENT_BASE;
    // The key keeps its values between calls, so light digits from an earlier light draw must be
    // cleared for the base.
    k.light = k.lMode = k.specular = 0;
    k.water = waterDigit(m->kind());
    // A failed base draw also ends the pass, as the light must not be added over a base that is
    // missing.
    if (lightPass < 1 && !drawWater(shader, element, *m, materialIndex, lightIndex, subPass, reflection, false))
        return 0;

    PassLight* light = lightIndex >= 0 && lightIndex < element.lightCount() ? element.light(lightIndex) : nullptr;
    if (lightPass < 0 || !light)
        return 0;
    const uint32_t f = light->lightFlags();
    // The base is already down, so ambient is left out of the added light.
    k.ambient = Material::AMBIENT_NO;
    k.light = (f & PassLight::kPoint) ? 1 : 2;
    k.specular = normalMapped ? m->specular() : Material::SPECULAR_CONST;
    // Without kAttenuated the digit is 0, even if kAttenuationMap is set. With both bits it is 2
    // in sub-pass 0 and 1 in later ones; the 2 is then lowered below.
    k.lMode = !(f & PassLight::kAttenuated) ? 0 : light->altShaderVariant(subPass) ? 2 : 1;
    if (k.lMode == 2) {
        // No water shader was compiled for the attenuation map: the plain attenuation instead.
        k.lMode = 1;
        if (m->firstKeyChange())
            Log::warning("Material [%i] has no water shader for [LMODE=2]: drawn with [LMODE=1]", m->kind());
    }
    drawWater(shader, element, *m, materialIndex, lightIndex, subPass, reflection, true);
    return 0;
}

} // namespace

int32_t renderElementWaterPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t lightPass,
                               int32_t subPass)
{
    ShaderSet* set = PassState::shaders();
    return set ? waterPass(set->water20(), false, element, materialIndex, lightIndex, lightPass, subPass) : 0;
}

int32_t renderElementWaterNormalPass(PassElement& element, int32_t materialIndex, int32_t lightIndex,
                                     int32_t lightPass, int32_t subPass)
{
    ShaderSet* set = PassState::shaders();
    return set ? waterPass(set->waterNorm20(), true, element, materialIndex, lightIndex, lightPass, subPass) : 0;
}

// Binds only to samplers the pixel shader has, and so must follow the select. The vertex shader is
// needed just for the mirror size.
void bindWaterTextures(ShaderEntry* pixel, ShaderEntry* vertex, bool reflection)
{
    if (!pixel)
        return;
    const MaterialEnvironment& env = MaterialEnvironment::current();
    if (const VertexData* s = pixel->binder(shadervar::LightMap))
        bindSystemTexture(MaterialEnvironment::kWaterWave, *s);
    if (const VertexData* s = pixel->binder(shadervar::NormalMap))
        bindSystemTexture(MaterialEnvironment::kWaterNormal, *s);
    const VertexData* specular = pixel->binder(shadervar::SpecularMap);
    if (!specular)
        return;
    // Without a scene or a sky texture the specular stages keep what they had.
    if (!reflection) {
        if (env.hasScene && env.skyTexture)
            TextureBinding::bindStages(*env.skyTexture, specular->registers(), kReflectionClass, false);
        return;
    }
    TextureHandle* mirror = env.systemTexture(MaterialEnvironment::kProcMirror);
    const DXTextureHandler* handler = mirror ? mirror->currentHandler() : nullptr;
    // While the mirror has no current handler there is no size to pass on, so neither the texture
    // nor TT1 is set.
    if (!handler)
        return;
    TextureBinding::bindStages(*mirror, specular->registers(), kReflectionClass, false);
    PassState::set4(vertex, shadervar::TT1, float(handler->width()), float(handler->height()), 0, 0);
}

} // namespace qm
