#include "ui/StillFrameRenderer.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "render/CacheBypass.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "model/KzMeshStream.h"
#include "model/MeshStreamUpload.h"
#include "render/texture/DXTextureHandler.h"

#include <cstring>

namespace qm {

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

// Two triangles of the unit square centred on the origin: position, texture coordinate.
constexpr float kQuad[StillFrameRenderer::kQuadVertices][5] = {
    {-0.5f, -0.5f, 0, 0, 0}, {-0.5f, 0.5f, 0, 0, 1}, {0.5f, -0.5f, 0, 1, 0},
    {-0.5f, 0.5f, 0, 0, 1},  {0.5f, -0.5f, 0, 1, 0}, {0.5f, 0.5f, 0, 1, 1},
};

gfx::Matrix toDevice(const ItemMatrix& m)
{
    gfx::Matrix out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m.m[i][j];
    out.m[3][3] = 1.0f;
    return out;
}

// The texture rectangle as a transform of 2D coordinates (u, v, 1, 0).
gfx::Matrix frameMatrix(const float f[4])
{
    gfx::Matrix out = gfx::Matrix::identity();
    out.m[0][0] = f[2];
    out.m[1][1] = f[3];
    out.m[2][0] = f[0];
    out.m[2][1] = f[1];
    return out;
}

} // namespace

gfx::Device* StillFrameRenderer::device() const
{
    return core_.device().device();
}

bool StillFrameRenderer::hasDevice() const
{
    return device() != nullptr;
}

bool StillFrameRenderer::createVertexBuffer()
{
    if (quad_)
        return true;
    gfx::Device* d = device();
    if (!d)
        return false;
    gfx::Ref<gfx::VertexBuffer> buffer;
    void* data = nullptr;
    if (gfx::failed(d->createVertexBuffer(sizeof kQuad, gfx::usage::WriteOnly, 0, gfx::Pool::Managed, buffer)) ||
        gfx::failed(buffer->lock(0, 0, data, 0)) || !data)
        return Log::error("Cannot create stillframe vertex buffer");
    std::memcpy(data, kQuad, sizeof kQuad);
    buffer->unlock();
    quad_ = std::move(buffer);
    return true;
}

void StillFrameRenderer::releaseVertexBuffer()
{
    quad_.reset();
    declaration_.reset();
}

bool StillFrameRenderer::begin()
{
    gfx::Device* d = device();
    if (!d || (!quad_ && !createVertexBuffer()))
        return false;
    if (!declaration_) {
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0},
            {0, 12, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
            {0xFF, 0, gfx::DeclType::Unused, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0}};
        if (gfx::failed(d->createVertexDeclaration(elements, declaration_)))
            return false;
    }
    drawing_ = d;
    around_.emplace(*d, core_.stateCache(), core_.shaders());
    setFixedStates();
    return true;
}

void StillFrameRenderer::setFixedStates()
{
    if (!around_)
        return;
    CacheBypass& a = *around_;
    // The virtual screen onto the whole target: x / 512 - 1, 1 - y / 384; then the half
    // texel offset of the 1024 x 768 grid.
    gfx::Matrix view = gfx::Matrix::identity();
    view.m[0][0] = 1.0f / 512.0f;
    view.m[1][1] = -1.0f / 384.0f;
    view.m[3][0] = -1.0f;
    view.m[3][1] = 1.0f;
    gfx::Matrix projection = gfx::Matrix::identity();
    projection.m[3][0] = -1.0f / 2048.0f;
    projection.m[3][1] = 1.0f / 1536.0f;
    a.setTransform(gfx::TransformSlot::View, view);
    a.setTransform(gfx::TransformSlot::Projection, projection);
    a.unbindShaders();
    a.setRenderState(RenderState::Lighting, 0);
    a.setRenderState(RenderState::ZEnable, 0);
    a.setRenderState(RenderState::ZWriteEnable, 0);
    a.setRenderState(RenderState::FogEnable, 0);
    a.setRenderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
    a.setRenderState(RenderState::AlphaBlendEnable, 1);
    a.setRenderState(RenderState::AlphaTestEnable, 0);
    a.setVertexDeclaration(declaration_.get());
    a.setStreamSource(quad_.get(), kVertexBytes);
}

void StillFrameRenderer::end()
{
    if (!drawing_)
        return;
    CacheBypass& a = *around_;
    for (uint32_t stage = 0; stage < 2; ++stage) {
        a.setTexture(stage, nullptr);
        a.setTextureStageState(stage, TextureStageState::TextureTransformFlags, gfx::ttf::Disable);
    }
    a.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    a.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    drawing_ = nullptr;
    around_.reset();
}

// Preset 15 filters linearly, preset 14 (sharp) takes the nearest texel; neither mipmaps.
void StillFrameRenderer::setSamplerPreset(uint32_t stage, uint32_t preset, bool wrap)
{
    const auto filter = uint32_t(preset == kSamplerSharp ? gfx::TextureFilter::Point : gfx::TextureFilter::Linear);
    const auto address = uint32_t(wrap ? gfx::TextureAddress::Wrap : gfx::TextureAddress::Clamp);
    CacheBypass& a = *around_;
    a.setSamplerState(stage, SamplerState::MagFilter, filter);
    a.setSamplerState(stage, SamplerState::MinFilter, filter);
    a.setSamplerState(stage, SamplerState::MipFilter, uint32_t(gfx::TextureFilter::None));
    a.setSamplerState(stage, SamplerState::AddressU, address);
    a.setSamplerState(stage, SamplerState::AddressV, address);
}

void StillFrameRenderer::setItemStates(const ItemDrawState& s)
{
    CacheBypass& a = *around_;
    const bool added = s.renderFlags & 0x4;
    a.setRenderState(RenderState::SrcBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::SrcAlpha));
    a.setRenderState(RenderState::DestBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    // Texture x factor x 2; with bit 3 the texture's alpha stands for its colour.
    const uint32_t texture = gfx::texarg::Texture | (s.renderFlags & 0x8 ? gfx::texarg::AlphaReplicate : 0u);
    a.setTextureStageState(0, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Modulate2x));
    a.setTextureStageState(0, TextureStageState::ColorArg1, texture);
    a.setTextureStageState(0, TextureStageState::ColorArg2, gfx::texarg::TFactor);
    const bool textureAlpha = s.image->hasAlpha() && !(s.renderFlags & 0x8);
    a.setTextureStageState(0, TextureStageState::AlphaOp,
                           uint32_t(textureAlpha ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg2));
    a.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    a.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::texarg::TFactor);
    a.setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    a.setTextureStageState(0, TextureStageState::TextureTransformFlags, gfx::ttf::Count2);
    a.setTransform(gfx::TransformSlot::Texture0, frameMatrix(s.frame));
    setSamplerPreset(0, s.sharp ? kSamplerSharp : kSamplerDefault, s.wrapImage);
    a.setTexture(0, s.image->texture());
    if (!s.mask || !s.mask->texture()) {
        a.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        a.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
        return;
    }
    // The mask passes the colour through and scales (or, with bit 0, gives) the alpha.
    a.setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    a.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::SelectArg1));
    a.setTextureStageState(1, TextureStageState::ColorArg1, gfx::texarg::Current);
    a.setTextureStageState(1, TextureStageState::AlphaOp,
                           uint32_t(s.renderFlags & 0x1 ? gfx::TextureOp::SelectArg1 : gfx::TextureOp::Modulate));
    a.setTextureStageState(1, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    a.setTextureStageState(1, TextureStageState::AlphaArg2, gfx::texarg::Current);
    a.setTextureStageState(1, TextureStageState::TextureTransformFlags, gfx::ttf::Count2);
    a.setTransform(gfx::TransformSlot::Texture1, frameMatrix(s.maskFrame));
    a.setTextureStageState(2, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    a.setTextureStageState(2, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    setSamplerPreset(1, kSamplerSharp, s.wrapMask);
    a.setTexture(1, s.mask->texture());
}

void StillFrameRenderer::resetItemStates(const ItemDrawState& s)
{
    if (s.mask) {
        around_->setTexture(1, nullptr);
        around_->setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        around_->setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    }
}

bool StillFrameRenderer::drawQuad(const ItemMatrix& world, uint32_t textureFactor, KzMeshStream* glyphs)
{
    if (!drawing_)
        return false;
    around_->setRenderState(RenderState::TextureFactor, textureFactor);
    around_->setTransform(gfx::TransformSlot::World, toDevice(world));
    if (!glyphs)
        return gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
    if (glyphs->vertexCount() < 3)
        return true;
    if (!glyphs->buffer.buffer()) {
        const GpuBufferTarget target{drawing_, false, true};
        if (!uploadMeshStream(GpuVertexBuffer::kDynamicRewrite, target, *glyphs) || !glyphs->buffer.buffer())
            return Log::error(" DX Vertex stream not allocated");
    }
    around_->setStreamSource(glyphs->buffer.buffer(), glyphs->buffer.stride());
    const bool ok =
        gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, glyphs->vertexCount() / 3));
    around_->setStreamSource(quad_.get(), kVertexBytes);
    return ok;
}

} // namespace qm
