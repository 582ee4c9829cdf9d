/*
 * Draws a textured rectangle in 2D through the fixed-function pipeline. SpriteScreenQuad builds
 * one unit quad on first use and keeps it until deallocateAll; drawSpriteQuad stretches that quad
 * to the wanted rectangle with the world matrix. The quad must have been fetched with get and put
 * into the target before drawing, since the draw call does not build it.
 */
#include "model/SpriteQuad.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/GpuVertexBuffer.h"
#include "render/shader/ShaderDrawState.h"

namespace qm {
namespace {

using C = DeviceStateCache;

// The vertices carry no normals or colours, so lighting and vertex colour are off and the texture
// alone gives the colour. Its alpha is used only from blend word 2 upwards. Disabling stage 1 ends
// the texture stages there.
void setFixedStates(DeviceStateCache& cache, int32_t blendWord)
{
    cache.setRenderState(C::FILLMODE, uint32_t(gfx::FillMode::Solid));
    cache.setRenderState(C::ZWRITEENABLE, 0);
    cache.setRenderState(C::LIGHTING, 0);
    cache.setRenderState(C::COLORVERTEX, 0);
    cache.setStageState(0, C::COLOROP, uint32_t(gfx::TextureOp::SelectArg1));
    cache.setStageState(0, C::COLORARG1, gfx::texarg::Texture);
    cache.setStageState(0, C::COLORARG2, gfx::texarg::Current);
    cache.setStageState(0, C::TEXCOORDINDEX, 0);
    cache.setStageState(0, C::TEXTURETRANSFORMFLAGS, 0);
    cache.setStageState(0, C::RESULTARG, gfx::texarg::Current);
    if (blendWord < 2) {
        cache.setStageState(0, C::ALPHAOP, uint32_t(gfx::TextureOp::Disable));
    } else {
        cache.setStageState(0, C::ALPHAOP, uint32_t(gfx::TextureOp::SelectArg1));
        cache.setStageState(0, C::ALPHAARG1, gfx::texarg::Texture);
    }
    cache.setStageState(1, C::COLOROP, uint32_t(gfx::TextureOp::Disable));
    cache.setStageState(1, C::ALPHAOP, uint32_t(gfx::TextureOp::Disable));
    cache.setStageState(1, C::TEXCOORDINDEX, 0);
    cache.setStageState(1, C::RESULTARG, gfx::texarg::Current);
}

} // namespace

const GpuVertexBuffer* SpriteScreenQuad::get(const GpuBufferTarget& target)
{
    if (made_)
        return &quad_;
    // Position and one texture pair per vertex: the "D" vertex kind.
    constexpr uint32_t kStride = 20;
    // Three position and two texture floats of 4 bytes make the 20 bytes.
    constexpr int32_t kKind = 0;
    if (!quad_.create(6, target, kStride, kKind, 0))
        return nullptr;
    // Two triangles around the origin, 1 wide and 1 high, so that scaling by w and h gives the
    // size directly.
    const float v[6][5] = {{-0.5f, -0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, -0.5f, 0.5f, 1.0f, 0.0f},
                           {-0.5f, 0.5f, 0.5f, 0.0f, 1.0f},  {0.5f, -0.5f, 0.5f, 1.0f, 0.0f},
                           {0.5f, 0.5f, 0.5f, 1.0f, 1.0f},   {-0.5f, 0.5f, 0.5f, 0.0f, 1.0f}};
    // Set only after a successful upload, so a failed attempt is repeated on the next call.
    made_ = quad_.upload(v, 0);
    return made_ ? &quad_ : nullptr;
}

void SpriteScreenQuad::deallocateAll()
{
    quad_.release();
    made_ = false;
}

bool drawSpriteQuad(const SpriteQuadTarget& target, int32_t blendWord, float x, float y, float w, float h,
                    const TextureHandle& texture)
{
    if (!target.cache || !target.cache->device())
        return false;
    // Transforms and texture stage states have no effect while shaders are bound, so these go
    // first.
    if (target.unbindShaders)
        target.unbindShaders();
    gfx::Matrix world = gfx::Matrix::identity();
    world.m[0][0] = w;
    world.m[1][1] = h;
    // The quad is centred, so it moves by half its size: x = 100 and w = 50 give a centre of 125
    // and edges at 100 and 150.
    world.m[3][0] = x + w * 0.5f;
    world.m[3][1] = y + h * 0.5f;
    if (target.bindTexture)
        target.bindTexture(texture);
    DeviceStateCache& cache = *target.cache;
    setFixedStates(cache, blendWord);
    cache.setTransform(C::WORLD, &world);
    cache.setTransform(C::VIEW, &target.view2d);
    cache.setTransform(C::PROJECTION, &target.projection2d);
    if (target.drawState && target.drawState->blendMode != blendWord) {
        target.drawState->blendMode = blendWord;
        // Marks the new mode as not yet applied; an unchanged mode leaves the mark alone.
        target.drawState->blendApplied = false;
    }
    // On failure here the states and transforms set above stay changed.
    if (!target.quad || !target.quad->bind(cache))
        return false;
    if (target.commit)
        target.commit();
    return gfx::succeeded(cache.device()->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
}

} // namespace qm
