/*
 * Draws an element's material for shadows in two roles, both driven by a ShadowPassRecord. The
 * caster pass draws the element through the record's shadow matrix; the receiver pass draws it
 * from the camera and uses the same matrix to find its coordinates in the shadow texture. Both let
 * the element write its usual constants first and then overwrite those that differ for shadows, so
 * the order of writes matters.
 */
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/TextureBinding.h"
#include "render/pass/DynamicKeyFit.h"
#include "render/pass/ElementPasses.h"
#include "render/pass/PassElement.h"
#include "render/pass/PassState.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/texture/TextureHandle.h"

#include <cmath>

namespace qm {

namespace {

// Plain row-by-column product. Translations sit in row 3, so with row vectors the left matrix is
// applied first.
gfx::Matrix product(const gfx::Matrix& a, const gfx::Matrix& b)
{
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

// A null entry or a variable the shader does not bind is skipped without an error.
void setMatrix(ShaderEntry* entry, int32_t variable, int32_t mode, const gfx::Matrix& m)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setMatrix(mode, &m.m[0][0]);
}

// Texture coordinates of the caster's rectangle in the shadow texture.
gfx::Matrix shadowTextureMatrix(const ShadowPassRecord& r)
{
    // Maps clip space to texture space: x from -1..1 to 0..1, and y from 1..-1 to 0..1, since
    // texture rows run downwards. The offsets in row 3 are multiplied by w, so the mapping still
    // holds after the division by w.
    gfx::Matrix bias;
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[2][2] = 0.5f;
    bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5f;
    bias.m[3][3] = 1.0f;
    gfx::Matrix move = gfx::Matrix::identity();
    // offsetY counts from the bottom of the texture. With offsets (0.5, 0.25), width 0.25 and
    // height 0.5 the move is (-0.5, -0.25) and the scale (4, 2), so u 0.5..0.75 and v 0.25..0.75
    // both become 0..1.
    move.m[3][0] = -r.offsetX;
    move.m[3][1] = r.offsetY - 1.0f + r.height;
    gfx::Matrix scale = gfx::Matrix::identity();
    // Width and height must not be zero, as both are divisors.
    scale.m[0][0] = 1.0f / r.width;
    scale.m[1][1] = 1.0f / r.height;
    return product(product(product(r.shadowMatrix, bias), move), scale);
}

} // namespace

// Nothing is drawn unless there is a scene and the shadow texture has a current handler. The
// shaders are fixed numbers, so a missing one does not fail the material.
int32_t renderElementShadowReceiverPass(PassElement& element, int32_t materialIndex, const ShadowPassRecord& record)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    ShaderSet* set = env.shaders;
    Material* m = element.material(materialIndex);
    if (PassState::details() == 0 || !set || !env.hasScene || !env.shadowTexture ||
        !env.shadowTexture->currentHandler() || !m || m->opacityCopy() == 0.0f)
        return 0;
    PassState::depth(6);
    set->setVertexShader(17);
    set->setPixelShader(13);
    ShaderEntry* vertex = PassState::vertex();
    ShaderEntry* pixel = PassState::pixel();
    PassState::engineMatrix(vertex, shadervar::ViewProjection, VertexDataMatrix::EngineViewProjection);
    PassState::engineMatrix(vertex, shadervar::ViewInverse, VertexDataMatrix::EngineViewInverse);
    PassState::engineTime(vertex, pixel);
    element.setShaderConstants(materialIndex, vertex, pixel, -1, 0);
    PassState::solidFill();

    PassState::drop(vertex, shadervar::TT0);
    PassState::drop(vertex, shadervar::TT1);
    PassState::drop(pixel, shadervar::ColorAmbient);
    PassState::set4(vertex, shadervar::TT0, 1, 1, 0, 0);
    PassState::set4(vertex, shadervar::TT1, env.shadowOffset, 0, 0, 0);
    setMatrix(vertex, shadervar::Shadow, VertexDataMatrix::Plain, shadowTextureMatrix(record));

    const float direction[3] = {record.lightDirection.x, record.lightDirection.y, record.lightDirection.z};
    const float position[3] = {record.lightPosition.x, record.lightPosition.y, record.lightPosition.z};
    if (VertexData* b = pixel ? pixel->binder(shadervar::LightDirection) : nullptr)
        b->setFloat3(direction);
    if (VertexData* b = pixel ? pixel->binder(shadervar::ObjectSpaceLightPos) : nullptr)
        b->setFloat3(position);

    // A record without light data and with strengthFactor 1 gives (2, 16, 1/65536, 0), since 2 to
    // the 16th is 65536.
    const std::array<float, 4> tt1 = record.receiverParameters();
    PassState::set4(pixel, shadervar::TT1, tt1[0], tt1[1], tt1[2], tt1[3]);
    // Stays black when the record has no light data.
    float colour[3] = {0.0f, 0.0f, 0.0f};
    if (record.hasLightData)
        for (int i = 0; i < 3; ++i)
            colour[i] = record.shadowColor[i];
    // The inverse of the move and scale in shadowTextureMatrix. In the example there it is (0.25,
    // 0.5, 0.5, 0.25), which takes 0..1 back to u 0.5..0.75 and v 0.25..0.75.
    PassState::set4(pixel, shadervar::TT0, record.width, record.height, record.offsetX,
                    -(record.offsetY - 1.0f + record.height));
    if (VertexData* b = pixel ? pixel->binder(shadervar::ColorAmbient) : nullptr)
        b->setFloat3(colour);

    PassState::depth(6);
    PassState::alphaTest(0);
    PassState::blend(2);
    PassState::cull(0);
    // Puts the shadow texture on the stages of the DiffuseMap sampler. It comes after the
    // element's set-up so that the shadow texture is the later binding.
    if (const VertexData* sampler = pixel ? pixel->binder(shadervar::DiffuseMap) : nullptr)
        TextureBinding::bindStages(*env.shadowTexture, sampler->registers(), 0, false);
    element.draw(materialIndex);
    return 0;
}

// Uses a reset key with only bones and base ambient, so the caster needs no light, normal map or
// reflection variant.
int32_t renderElementShadowCasterPass(PassElement& element, int32_t materialIndex, const ShadowPassRecord& record)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    Material* m = env.shaders ? element.material(materialIndex) : nullptr;
    if (!m || m->opacityCopy() == 0.0f)
        return 0;
    MultyShaderDynamic20& dynamic = env.shaders->dynamic20();
    MultyShaderDynamic20::Setup& k = dynamic.key();
    k = MultyShaderDynamic20::Setup{};
    k.bones = m->bones();
    k.ambient = Material::AMBIENT_BASE;
    PassState::depth(6);
    if (!DynamicKeyFit::select(dynamic, *m))
        return 0;
    ShaderEntry* vertex = PassState::vertex();
    ShaderEntry* pixel = PassState::pixel();
    PassState::set4(vertex, shadervar::TT0, 1, 1, 0, 0);
    element.setShaderConstants(materialIndex, vertex, pixel, -1, 0);
    PassState::drop(pixel, shadervar::ColorAmbient);
    PassState::set4(pixel, shadervar::ColorAmbient, 2, 2, 2, 2);
    // The world matrix below is read only once the model's data is ready. By this point the
    // shaders and some constants are already set, but nothing is drawn.
    if (!element.dataReady())
        return 0;

    const gfx::Matrix world = element.worldMatrix();
    setMatrix(vertex, shadervar::World, VertexDataMatrix::Plain, world);
    setMatrix(vertex, shadervar::WorldViewProjection, VertexDataMatrix::ViewProjection, world);
    PassState::engineMatrix(vertex, shadervar::ViewProjection, VertexDataMatrix::EngineViewProjection);
    PassState::engineMatrix(vertex, shadervar::ViewInverse, VertexDataMatrix::EngineViewInverse);
    PassState::engineTime(vertex, pixel);
    // The camera versions written above are dropped here and replaced by the shadow versions
    // below.
    PassState::drop(vertex, shadervar::World);
    PassState::drop(vertex, shadervar::WorldViewProjection);
    setMatrix(vertex, shadervar::World, VertexDataMatrix::Plain, world);
    // World first, then the shadow matrix, passed as a plain matrix so that the camera's view and
    // projection take no part. This is what places the caster in the shadow texture.
    setMatrix(vertex, shadervar::WorldViewProjection, VertexDataMatrix::Plain, product(world, record.shadowMatrix));

    if (TextureHandle* white = env.systemTexture(MaterialEnvironment::kProcWhiteMap)) {
        // A texture that is in use but has no handler yet gets its default one before it is bound.
        if (white->used() && !white->handler())
            white->allocateDefault(0, false);
        if (const VertexData* sampler = pixel ? pixel->binder(shadervar::DiffuseMap) : nullptr)
            TextureBinding::bindStages(*white, sampler->registers(), 0, false);
    }
    PassState::alphaTest(0);
    PassState::blend(0);
    PassState::fogOff();
    PassState::cull(0);
    // Replaces depth function 6, which was set before the shaders were selected.
    PassState::depth(1);
    PassState::solidFill();
    element.draw(materialIndex);
    return 0;
}

} // namespace qm
