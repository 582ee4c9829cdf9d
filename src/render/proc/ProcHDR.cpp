/*
 * Fills small render targets from the back buffer or from another texture. The downsample is a
 * plain stretch copy, while the bright pass and the blur share one path: check the source, open
 * the target, set shaders and constants, draw a screen quad, close the target. Both ways allocate
 * the target on demand. The quad is drawn with states written directly to the device, so the path
 * ends by unbinding its texture and shaders and invalidating the state cache.
 */
#include "render/proc/ProcHDR.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/shader/VertexDataScalarArray.h"
#include "render/texture/TextureHandle.h"

namespace qm {

namespace {

// A null entry or a shader without the variable makes this helper and the next two do nothing, so
// one list of constants serves shaders that declare different subsets.
void setVector(ShaderEntry* entry, int32_t variable, float x, float y, float z, float w)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->set4(x, y, z, w);
}

void setMatrix(ShaderEntry* entry, int32_t variable, int32_t mode, const gfx::Matrix& m)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setMatrix(mode, &m.m[0][0]);
}

void setEngineMatrix(ShaderEntry* entry, int32_t variable, int32_t kind)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setEngineMatrix(kind);
}

// A plain overwrite of the whole target, the source clamped and filtered.
void setPassStates(gfx::Device& device, uint32_t stage)
{
    using gfx::RenderState;
    // These writes go straight to the device, past the state cache, which is why drawPass
    // invalidates the cache afterwards.
    device.setRenderState(RenderState::ZEnable, 0);
    device.setRenderState(RenderState::ZWriteEnable, 0);
    device.setRenderState(RenderState::AlphaBlendEnable, 0);
    device.setRenderState(RenderState::AlphaTestEnable, 0);
    device.setRenderState(RenderState::StencilEnable, 0);
    device.setRenderState(RenderState::FogEnable, 0);
    device.setRenderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
    device.setSamplerState(stage, gfx::SamplerState::AddressU, uint32_t(gfx::TextureAddress::Clamp));
    device.setSamplerState(stage, gfx::SamplerState::AddressV, uint32_t(gfx::TextureAddress::Clamp));
    device.setSamplerState(stage, gfx::SamplerState::MagFilter, uint32_t(gfx::TextureFilter::Linear));
    device.setSamplerState(stage, gfx::SamplerState::MinFilter, uint32_t(gfx::TextureFilter::Linear));
    device.setSamplerState(stage, gfx::SamplerState::MipFilter, uint32_t(gfx::TextureFilter::None));
}

} // namespace

ProcHDR::ProcHDR(const char* name, RenderTargetContext& context, int32_t details)
    : ProcRenderTarget(name, context, details)
{
    // The default size and the unknown format mark what has not been chosen yet; allocate replaces
    // them.
    requestedWidth_ = gfx::texdefault::Default;
    requestedHeight_ = gfx::texdefault::Default;
    format_ = gfx::Format::Unknown;
    depth_ = false;
    endFilter_ = gfx::texfilter::Linear;
}

// A request left at the default size becomes half the back buffer, as a request of 0 does.
bool ProcHDR::allocate()
{
    if (texture())
        return Log::error("Can't twice allocate %s texture", name());
    usage_ = gfx::usage::RenderTarget;
    // One unset side is enough to replace both. A 1920 by 1080 back buffer gives 960 by 540, and
    // the floor of 1 keeps a one-pixel side from becoming 0. If the back buffer cannot be read,
    // the request goes on unchanged.
    const bool whole = requestedWidth_ == 0 || requestedHeight_ == 0 ||
                       requestedWidth_ == gfx::texdefault::Default || requestedHeight_ == gfx::texdefault::Default;
    gfx::SurfaceDesc back;
    if (whole && backBuffer(back)) {
        requestedWidth_ = std::max(back.width / 2, 1u);
        requestedHeight_ = std::max(back.height / 2, 1u);
    }
    if (format_ == gfx::Format::Unknown)
        format_ = gfx::Format::A8R8G8B8;
    return createInDefaultPool();
}

bool ProcHDR::downsampleBackBuffer()
{
    gfx::Device* d = device();
    if (!d)
        return false;
    // The result is not needed here: a failed allocation leaves no texture, which the check below
    // reports.
    if (!texture())
        allocate();
    auto* target = static_cast<gfx::Texture*>(texture());
    if (!target)
        return Log::error("First allocate down texture, then render");
    gfx::Surface* back = nullptr;
    gfx::Surface* level = nullptr;
    if (gfx::failed(d->getBackBuffer(0, 0, back)) || !back || gfx::failed(target->getSurfaceLevel(0, level)) || !level)
        return false;
    const gfx::SurfaceDesc b = back->desc();
    const gfx::Rect from{0, 0, int32_t(b.width), int32_t(b.height)};
    // create writes the size of the level it made back into the request, so this rectangle covers
    // the target even when allocation had to settle for a smaller size.
    const gfx::Rect to{0, 0, int32_t(requestedWidth_), int32_t(requestedHeight_)};
    return gfx::succeeded(d->stretchRect(back, &from, level, &to, gfx::TextureFilter::Linear));
}

// The passes go through here first, so a missing source is logged and the target is neither opened
// nor cleared.
DXTextureHandler* ProcHDR::sourceOf(const TextureHandle& source) const
{
    DXTextureHandler* handler = source.currentHandler();
    if (!handler || !handler->texture()) {
        Log::error("Can't generate [%s] procedure texture: source not allocated", name());
        return nullptr;
    }
    return handler;
}

bool ProcHDR::brightPass(const TextureHandle& source)
{
    DXTextureHandler* from = sourceOf(source);
    // The offsets are placeholders, as setPassConstants returns before it reads them for the
    // bright shader.
    return from && drawPass(*from, kPixelBright, 0.0f, 0.0f);
}

bool ProcHDR::blur(const TextureHandle& source, float offsetX, float offsetY)
{
    DXTextureHandler* from = sourceOf(source);
    return from && drawPass(*from, kPixelBlur, offsetX, offsetY);
}

// Needs begin to have succeeded and both shaders to be current. It replaces the shared engine
// matrices with those of the screen quad and does not put the old ones back; the time is only
// read.
void ProcHDR::setPassConstants(int32_t pixelShader, float offsetX, float offsetY)
{
    ShaderSet& shaders = *context_.core().shaders();
    ShaderEngineValues& values = shaders.engineValues();
    values.view = ScreenQuad::screenView();
    values.viewInverse = ScreenQuad::screenViewInverse();
    values.projection = ScreenQuad::screenProjection();
    values.viewProjection = multiply(values.view, values.projection);
    const gfx::Matrix identity = gfx::Matrix::identity();
    const float time = values.time;

    ShaderEntry* vs = shaders.currentVertex();
    setMatrix(vs, shadervar::World, VertexDataMatrix::Plain, identity);
    setMatrix(vs, shadervar::WorldViewProjection, VertexDataMatrix::ViewProjection, identity);
    setEngineMatrix(vs, shadervar::ViewProjection, VertexDataMatrix::EngineViewProjection);
    setEngineMatrix(vs, shadervar::ViewInverse, VertexDataMatrix::EngineViewInverse);
    setVector(vs, shadervar::Time, time, time, time, time);
    setVector(vs, shadervar::TT0, 1.0f, -1.0f, 0.0f, 1.0f);

    ShaderEntry* ps = shaders.currentPixel();
    setVector(ps, shadervar::Time, time, time, time, time);
    // The bright pass takes its settings from elements 5 to 7 of the scene settings and leaves
    // before the blur constants.
    if (pixelShader == kPixelBright) {
        const float* s = context_.sceneRenderSettings;
        setVector(ps, shadervar::TT0, s[5], s[6], s[7], 0.0f);
        setVector(ps, shadervar::HdrKd, s[5], s[5], s[5], s[5]); // the package's bright pass reads its threshold here
        return;
    }
    // One offset, as the tap pattern (+offset, -offset, 0, 0) weighted (1, 1, 1, 1)/4 of the
    // package's four-tap blur: a 1-2-1 filter along the offset.
    const float dx = offsetX / float(requestedWidth_), dy = offsetY / float(requestedHeight_);
    // Pixels become texture coordinates by dividing by the target's size: an offset of 2 on a
    // 512-wide target gives dx = 0.00390625. The two zero taps both read the centre, which
    // therefore weighs 0.5 against 0.25 for each side.
    if (VertexData* b = ps ? ps->binder(shadervar::HdrBlurOffset) : nullptr) {
        const float taps[4][4] = {{dx, dy, 0, 0}, {-dx, -dy, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (int32_t i = 0; i < 4; ++i)
            b->setVectorElement(taps[i], i);
    }
    if (auto* w = dynamic_cast<VertexDataScalarArray*>(ps ? ps->binder(shadervar::HdrPixelWeight1) : nullptr))
        for (int32_t i = 0; i < 4; ++i)
            w->setElement(0.25f, i);
}

// Returns true only when the quad was drawn and the scene closed. Once begin has succeeded each
// path reaches end, so the target is never left open.
bool ProcHDR::drawPass(DXTextureHandler& source, int32_t pixelShader, float offsetX, float offsetY)
{
    RenderCore& core = context_.core();
    ShaderSet* shaders = core.shaders();
    gfx::Device* d = device();
    if (!d || !shaders || !shaders->loaded())
        return false;
    // begin logs and fails if this leaves no texture.
    if (!texture())
        allocate();
    if (!begin(true))
        return false;
    shaders->setVertexShader(kVertexPlain);
    shaders->setPixelShader(pixelShader);
    // Both shaders must exist and be ready; otherwise the target stays cleared and the pass
    // reports failure.
    bool drawn = shaders->currentVertex() && shaders->currentPixel() &&
                 (shaders->currentVertex()->flags() & ShaderEntry::Ready) &&
                 (shaders->currentPixel()->flags() & ShaderEntry::Ready);
    if (drawn) {
        setPassConstants(pixelShader, offsetX, offsetY);
        VertexData* sampler = shaders->currentPixel()->binder(shadervar::DiffuseMap);
        // The texture goes to the register the pixel shader assigned to its diffuse sampler, or to
        // stage 0 if it has none.
        const uint32_t stage = sampler ? uint32_t(sampler->registers()[0]) : 0u;
        shaders->drawState().setTexture(int(stage), source.texture());
        core.commitDrawState();
        // Set after the commit, so that nothing the commit writes can override the overwrite
        // states.
        setPassStates(*d, stage);
        drawn = context_.screenQuad.draw(*d);
        // The source may be released by name right after; nothing keeps it bound here.
        shaders->drawState().setTexture(int(stage), nullptr);
        // Cleared on the device as well as in the draw state, since the latter is not committed
        // again here.
        d->setTexture(stage, nullptr);
        shaders->unbindShaders();
    }
    core.stateCache().invalidate();
    // end comes first in the expression so that a failed draw cannot skip it.
    return end() && drawn;
}

} // namespace qm
