/*
 * Draws one material of a model element with vertex and pixel shaders. Most passes fill a shader
 * key from the material, let a select step turn it into the current shader pair, have the element
 * write its constants, then override some of them, set the draw state and draw. The debug and rain
 * map passes name fixed shader numbers instead and use no key. The key, the current shaders and
 * the draw state are shared by the passes, so each pass has to set what it depends on, and
 * constants can be written only after the shaders are chosen.
 */
#include "core/log/Log.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/DynamicKeyFit.h"
#include "render/pass/ElementPasses.h"
#include "render/pass/PassElement.h"
#include "render/pass/PassLight.h"
#include "render/pass/PassState.h"
#include "render/shader/MultyShaderDeph.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"

#include <cmath>

namespace qm {

namespace {

using Key = MultyShaderDynamic20::Setup;

// The shader set is tested first, so a caller that gets a material back can use
// PassState::shaders() without its own null test. A material with zero opacity gives none, and the
// pass draws nothing.
Material* drawable(PassElement& element, int32_t materialIndex)
{
    Material* m = PassState::shaders() ? element.material(materialIndex) : nullptr;
    return m && m->opacityCopy() != 0.0f ? m : nullptr;
}

// Common steps 3-7 of the material-shader passes: depth, the fitted key's variants, "vTT0",
// the element's constants and a solid fill. False when the material failed.
bool prepare(PassElement& element, Material& m, int32_t materialIndex, int32_t lightIndex, int32_t subPass)
{
    PassState::depth(6);
    // On failure no constants have been written for this draw, so callers return without drawing.
    if (!DynamicKeyFit::select(PassState::shaders()->dynamic20(), m))
        return false;
    PassState::set4(PassState::vertex(), shadervar::TT0, 1, 1, 0, 0);
    element.setShaderConstants(materialIndex, PassState::vertex(), PassState::pixel(), lightIndex, subPass);
    PassState::solidFill();
    return true;
}

// Call this after prepare: pixel() is the shader that the last select made current, and an earlier
// call would write the waves into another shader's constants.
void setWaves(const Material& m)
{
    ShaderEntry* pixel = PassState::pixel();
    PassState::set4(pixel, shadervar::LightV1, m.waveA()[0], m.waveA()[1], m.waveA()[2], 1.0f);
    PassState::set4(pixel, shadervar::LightV2, m.waveB()[0], m.waveB()[1], m.waveB()[2], 1.0f);
    // Only the changed flag is raised here; the value of ColorMain is left as it stands.
    PassState::markChanged(pixel, shadervar::ColorMain);
}

// The failed-material and highlight passes: a plain key, the given ambient colour, no blending.
int32_t plainPass(PassElement& element, int32_t materialIndex, int32_t subPass, const float (&ambient)[4])
{
    if (PassState::details() == 0 || !PassState::shaders())
        return 0;
    Material* m = element.material(materialIndex);
    if (!m)
        return 0;
    Key& k = PassState::shaders()->dynamic20().key();
    // The key is shared with the lit and ambient passes. Resetting it keeps their light,
    // environment and specular fields out of the plain draw.
    k = Key{};
    k.ambient = Material::AMBIENT_BASE;
    k.bones = m->bones();
    k.parallax = m->parallax();
    k.terrain = m->terrain();
    if (!prepare(element, *m, materialIndex, -1, subPass))
        return 0;
    // The ambient colour is replaced after prepare, because the element's own constant set-up runs
    // inside it and would otherwise have the last word.
    PassState::drop(PassState::pixel(), shadervar::ColorAmbient);
    PassState::set4(PassState::pixel(), shadervar::ColorAmbient, ambient[0], ambient[1], ambient[2], ambient[3]);
    PassState::alphaTest(0);
    PassState::blend(0);
    PassState::cull(0);
    PassState::fogOff();
    element.draw(materialIndex);
    return 0;
}

} // namespace

// Uses shader pair 16 directly, so there is no key to fit and no path here that fails the
// material. Opacity is not tested, so a fully transparent material is still drawn in the debug
// display.
int32_t renderElementDebugPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t subPass)
{
    ShaderSet* set = PassState::shaders();
    Material* m = element.material(materialIndex);
    if (PassState::details() == 0 || !set || !m)
        return 0;
    PassState::depth(6);
    set->setVertexShader(16);
    set->setPixelShader(16);
    ShaderEntry* vertex = PassState::vertex();
    ShaderEntry* pixel = PassState::pixel();
    PassState::engineMatrix(vertex, shadervar::ViewProjection, VertexDataMatrix::EngineViewProjection);
    PassState::engineMatrix(vertex, shadervar::ViewInverse, VertexDataMatrix::EngineViewInverse);
    PassState::engineTime(vertex, pixel);
    element.setShaderConstants(materialIndex, vertex, pixel, lightIndex, subPass);
    m->setPassKind(1);
    PassState::solidFill();
    // The element's set-up has run by now. These three constants are cleared of their changed flag
    // and then given the values of this pass.
    PassState::drop(vertex, shadervar::TT0);
    PassState::drop(vertex, shadervar::TT1);
    PassState::drop(pixel, shadervar::ColorAmbient);
    PassState::set4(vertex, shadervar::TT0, 1, 1, 0, 0);
    PassState::set4(vertex, shadervar::TT1, MaterialEnvironment::current().shadowOffset, 0, 0, 0);
    // White at half alpha, drawn with blend mode 3.
    PassState::set4(pixel, shadervar::ColorAmbient, 1, 1, 1, 0.5f);
    PassState::depth(6);
    PassState::alphaTest(0);
    PassState::blend(3);
    PassState::cull(0);
    element.drawLod(materialIndex);
    return 0;
}

// The light index is ignored: plainPass hands -1 to the constant set-up, so the colour does not
// depend on the element's lights.
int32_t renderElementFailedMaterialPass(PassElement& element, int32_t materialIndex, int32_t, int32_t subPass)
{
    // Red, the failed material's own colour.
    const float red[4] = {1, 0, 0, 0};
    return plainPass(element, materialIndex, subPass, red);
}

int32_t renderElementHighlightPass(PassElement& element, int32_t materialIndex, int32_t, int32_t subPass)
{
    // A green pulse with a period of pi/2 seconds.
    const float m = float((std::sin(4.0 * MaterialEnvironment::current().time()) + 1.0) * 0.5);
    // At time 0 the sine is 0 and m is 0.5, giving (0.1, 0.5, 0.1, 1). At pi/8 seconds m reaches
    // 1, giving (0.2, 1, 0.2, 1); at 3*pi/8 it is 0 and the colour is black.
    const float pulse[4] = {0.2f * m, m, 0.2f * m, 1.0f};
    return plainPass(element, materialIndex, subPass, pulse);
}

// Copies only the unlit features of the material. Light, environment map and specular stay at the
// defaults of a fresh key even when a light index is given; that index only reaches the constant
// set-up.
int32_t renderElementAmbientPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t subPass)
{
    Material* m = drawable(element, materialIndex);
    if (!m)
        return 0;
    Key& k = PassState::shaders()->dynamic20().key();
    k = Key{};
    k.normalMap = m->normalMap();
    k.ambient = m->ambient();
    k.terrain = m->terrain();
    k.parallax = m->parallax();
    k.bones = m->bones();
    if (prepare(element, *m, materialIndex, lightIndex, subPass))
        element.draw(materialIndex);
    return 0;
}

// Draws once or twice. A first draw is split off when the reflection or the terrain ambient must
// go down separately, and the second is then added over it with blend mode 7. The split cases
// exclude each other: the reflection case clears k.light, which the terrain case requires.
int32_t renderElementLitPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t lightPass,
                             int32_t subPass)
{
    Material* m = drawable(element, materialIndex);
    if (!m)
        return 0;
    // This is a reference to the key that prepare selects from, so each change below takes effect
    // at the next prepare.
    Key& k = PassState::shaders()->dynamic20().key();
    k.bones = m->bones();
    // An index out of range, such as -1, and a handle whose light is gone both end as null and
    // take the unlit branch.
    PassLight* light = lightIndex >= 0 && lightIndex < element.lightCount() ? element.light(lightIndex) : nullptr;
    k.parallax = m->parallax();
    k.normalMap = m->normalMap();
    k.terrain = m->terrain();
    k.ambient = m->ambient();
    k.envMap = m->envMap();
    k.specular = m->specular();
    if (light) {
        const uint32_t f = light->lightFlags();
        // For example, a light with the kPoint, kAttenuated and kLightMask bits gives light 1,
        // lMode 1 and lMask 1 in sub-pass 0. In sub-pass 1 the mask digit drops to 0. Without
        // kPoint the light digit is 2.
        k.light = (f & PassLight::kPoint) ? 1 : 2;
        k.lMode = (f & PassLight::kAttenuated) ? 1 : 0;
        k.lMask = subPass == 0 && (f & PassLight::kLightMask) ? 1 : 0;
        if (k.terrain != 0) {
            k.lMask = 0;
            if (k.lMode == 2)
                k.lMode = 1;
        }
    } else {
        // With no light, specular is kept only for AMBIENT_LM. The normal map is also dropped
        // unless an environment map still needs it.
        k.light = k.lMode = k.lMask = 0;
        if (k.ambient != Material::AMBIENT_LM) {
            k.specular = 0;
            if (k.envMap == 0)
                k.normalMap = 0;
        }
    }

    bool additive = false;
    // A later light pass or sub-pass only adds its light. Ambient and reflection belong to the
    // first pass and would be summed again for each further one.
    if (lightPass > 0 || subPass > 0) {
        k.envMap = 0;
        additive = true;
        k.ambient = Material::AMBIENT_NO;
    } else if (m->blendMode() != 0 && m->blendMode() != 1 && k.envMap != 0) {
        // A blended material with an environment map: lit first, the reflection added after.
        k.envMap = 0;
        if (!prepare(element, *m, materialIndex, lightIndex, subPass))
            return 0;
        element.draw(materialIndex);
        // The second draw carries the reflection alone: the light digits and specular are cleared
        // because the first draw has already put them down.
        k.envMap = m->envMap();
        k.light = k.lMode = k.lMask = k.specular = 0;
        additive = true;
        k.ambient = Material::AMBIENT_NO;
    }

    if (k.parallax > 0 && k.terrain > 0 && k.light > 0 && k.ambient > 0) {
        // Parallax terrain cannot be lit over its ambient in one draw: ambient first.
        const int32_t kept[3] = {k.light, k.lMode, k.lMask};
        // The light digits are saved and cleared, so this first draw lays down ambient only. They
        // return below together with AMBIENT_NO, so the second draw adds only the light.
        k.light = k.lMode = k.lMask = 0;
        if (!prepare(element, *m, materialIndex, lightIndex, subPass))
            return 0;
        setWaves(*m);
        additive = true;
        element.draw(materialIndex);
        k.light = kept[0];
        k.lMode = kept[1];
        k.lMask = kept[2];
        k.ambient = Material::AMBIENT_NO;
    }

    if (!prepare(element, *m, materialIndex, lightIndex, subPass))
        return 0;
    // Repeated after each prepare, since a changed key can make a different pixel shader current.
    setWaves(*m);
    if (additive)
        PassState::blend(7);
    element.draw(materialIndex);
    return 0;
}

// Selects from the separate depth shader family, whose key gets only the bone setting. The fitting
// step of the other keyed passes is not used, so a missing variant fails the material at once.
int32_t renderElementDepthPass(PassElement& element, int32_t materialIndex)
{
    if (PassState::details() == 0)
        return 0;
    Material* m = drawable(element, materialIndex);
    if (!m)
        return 0;
    MultyShaderDeph& deph = PassState::shaders()->deph();
    deph.key().bones = m->bones();
    PassState::depth(6);
    if (!PassState::select(deph, *m))
        return 0;
    ShaderEntry* vertex = PassState::vertex();
    ShaderEntry* pixel = PassState::pixel();
    PassState::set4(vertex, shadervar::TT0, 1, 1, 0, 0);
    element.setShaderConstants(materialIndex, vertex, pixel, -1, 0);
    PassState::solidFill();
    PassState::blend(0);
    PassState::fogOff();
    PassState::cull(0);
    PassState::alphaTest(0);
    const MaterialEnvironment& env = MaterialEnvironment::current();
    // Replaces the (1, 1, 0, 0) written before the element's set-up. The vertex shader gets scene
    // value 1 alone, the pixel shader values 0 to 3.
    PassState::set4(vertex, shadervar::TT0, env.sceneValue(1), 0, 0, 0);
    PassState::set4(pixel, shadervar::TT0, env.sceneValue(0), env.sceneValue(1), env.sceneValue(2), env.sceneValue(3));
    element.draw(materialIndex);
    return 0;
}

// Uses shader pair 2 directly with no light. Unlike the depth pass it does not test the detail
// setting, so it also draws at detail 0.
int32_t renderElementRainMapPass(PassElement& element, int32_t materialIndex)
{
    Material* m = drawable(element, materialIndex);
    if (!m)
        return 0;
    ShaderSet* set = PassState::shaders();
    PassState::depth(6);
    set->setVertexShader(2);
    set->setPixelShader(2);
    element.setShaderConstants(materialIndex, PassState::vertex(), PassState::pixel(), -1, 0);
    PassState::alphaTest(0);
    PassState::blend(0);
    PassState::cull(0);
    PassState::fogOff();
    PassState::solidFill();
    // Written after the element's set-up so that white is the ambient colour in force at the draw.
    PassState::set4(PassState::pixel(), shadervar::ColorAmbient, 1, 1, 1, 1);
    element.drawLod(materialIndex);
    return 0;
}

} // namespace qm
