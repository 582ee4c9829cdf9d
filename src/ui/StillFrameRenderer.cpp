/*
 * Draws overlay quads and glyph runs on a virtual screen of 1024 by 768 with fixed-function
 * texture stages. begin() readies the shared quad, its vertex declaration and the state writer,
 * and end() lets the writer go; between them an item calls setItemStates(), then drawQuad() as
 * often as it needs, then resetItemStates(). The last item state is remembered so that equal
 * neighbours skip their writes, and code that changes the device behind the writer must be
 * followed by setFixedStates().
 */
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

} // namespace

// The rectangles are compared by their bytes, so 0 and -0 count as different. That costs repeated
// writes but does not change the picture.
bool ItemDrawState::same(const ItemDrawState& o) const
{
    return image == o.image && mask == o.mask && renderFlags == o.renderFlags && sharp == o.sharp &&
           wrapImage == o.wrapImage && wrapMask == o.wrapMask && std::memcmp(frame, o.frame, sizeof frame) == 0 &&
           std::memcmp(maskFrame, o.maskFrame, sizeof maskFrame) == 0;
}

gfx::Matrix StillFrameRenderer::toDevice(const ItemMatrix& m)
{
    gfx::Matrix out;
    // The item matrix has three columns, with its translation in the last row; the device matrix
    // needs the 1 in the corner for that translation to take effect.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m.m[i][j];
    out.m[3][3] = 1.0f;
    return out;
}

// The texture rectangle as a transform of 2D coordinates (u, v, 1, 0).
gfx::Matrix StillFrameRenderer::frameMatrix(const float f[4])
{
    gfx::Matrix out = gfx::Matrix::identity();
    // The offset sits in the third row because a 2D coordinate carries its 1 in third place. For a
    // rectangle at 0.5 with width 0.25, u 0 maps to 0.5 and u 1 to 0.75.
    out.m[0][0] = f[2];
    out.m[1][1] = f[3];
    out.m[2][0] = f[0];
    out.m[2][1] = f[1];
    return out;
}

// The virtual screen onto the whole target: x / 512 - 1, 1 - y / 384.
gfx::Matrix StillFrameRenderer::overlayView()
{
    gfx::Matrix view = gfx::Matrix::identity();
    // The origin is the top left corner: (0, 0) lands on (-1, 1) and (1024, 768) on (1, -1).
    view.m[0][0] = 1.0f / 512.0f;
    view.m[1][1] = -1.0f / 384.0f;
    view.m[3][0] = -1.0f;
    view.m[3][1] = 1.0f;
    return view;
}

// The half texel offset of the 1024 x 768 grid.
gfx::Matrix StillFrameRenderer::overlayProjection()
{
    gfx::Matrix projection = gfx::Matrix::identity();
    projection.m[3][0] = -1.0f / 2048.0f;
    projection.m[3][1] = 1.0f / 1536.0f;
    return projection;
}

gfx::Device* StillFrameRenderer::device() const
{
    return core_.device().device();
}

bool StillFrameRenderer::hasDevice() const
{
    return device() != nullptr;
}

// Fills a local buffer and hands it to quad_ as the last step, so a failure leaves quad_ empty and
// the next startDrawing() tries again.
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

// Both objects are made again on demand by startDrawing(), so releasing them between drawings is
// enough before the device changes.
void StillFrameRenderer::releaseVertexBuffer()
{
    quad_.reset();
    declaration_.reset();
}

bool StillFrameRenderer::startDrawing()
{
    gfx::Device* d = device();
    if (!d || (!quad_ && !createVertexBuffer()))
        return false;
    if (!declaration_) {
        // Three position floats take 12 bytes, where the texture pair begins. This matches the
        // rows of kQuad, and glyph vertices are drawn with the same declaration.
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0},
            {0, 12, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
            {0xFF, 0, gfx::DeclType::Unused, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0}};
        if (gfx::failed(d->createVertexDeclaration(elements, declaration_)))
            return false;
    }
    // Set after all that can fail, since drawing_ is what drawQuad() and end() test to know that a
    // drawing is open.
    drawing_ = d;
    around_.emplace(*d, core_.stateCache(), core_.shaders());
    return true;
}

void StillFrameRenderer::stopDrawing()
{
    drawing_ = nullptr;
    around_.reset();
}

bool StillFrameRenderer::begin()
{
    if (!startDrawing())
        return false;
    // The writer is built on around_, so it must come after startDrawing() and be released before
    // stopDrawing() drops what it refers to.
    writes_.emplace(*around_);
    setFixedStates();
    return true;
}

// A new stretch: what the device holds is not known any more.
void StillFrameRenderer::setFixedStates()
{
    // Outside begin() and end() there is no writer, and the call does nothing.
    if (!writes_)
        return;
    OverlayStateWriter& w = *writes_;
    w.restart();
    // Forgetting the last item makes the next setItemStates() write everything, even for an item
    // equal to the one before.
    lastSet_ = false;
    w.transform(gfx::TransformSlot::View, overlayView());
    w.transform(gfx::TransformSlot::Projection, overlayProjection());
    w.bypass().unbindShaders();
    w.renderState(RenderState::Lighting, 0);
    w.renderState(RenderState::ZEnable, 0);
    w.renderState(RenderState::ZWriteEnable, 0);
    w.renderState(RenderState::FogEnable, 0);
    // The two triangles of the quad wind in opposite directions, so culling either side would drop
    // half of it.
    w.renderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
    w.renderState(RenderState::AlphaBlendEnable, 1);
    w.renderState(RenderState::AlphaTestEnable, 0);
    w.bypass().setVertexDeclaration(declaration_.get());
    // The quad stays bound as the standing stream; drawQuad() counts on this when it has no
    // glyphs.
    w.stream(quad_.get(), kVertexBytes);
}

void StillFrameRenderer::end()
{
    if (!drawing_)
        return;
    OverlayStateWriter& w = *writes_;
    for (uint32_t stage = 0; stage < 2; ++stage) {
        // Both stages give up their textures and transforms, so what draws next does not inherit
        // the overlay's.
        w.texture(stage, nullptr);
        w.stageState(stage, TextureStageState::TextureTransformFlags, gfx::ttf::Disable);
    }
    w.stageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    w.stageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    writes_.reset();
    stopDrawing();
}

// Preset 15 filters linearly, preset 14 (sharp) takes the nearest texel; neither mipmaps.
void StillFrameRenderer::setSamplerPreset(uint32_t stage, uint32_t preset, bool wrap)
{
    const auto filter = uint32_t(preset == kSamplerSharp ? gfx::TextureFilter::Point : gfx::TextureFilter::Linear);
    // Without wrapping, coordinates beyond the texture repeat its edge texel instead of starting
    // over at the other side.
    const auto address = uint32_t(wrap ? gfx::TextureAddress::Wrap : gfx::TextureAddress::Clamp);
    OverlayStateWriter& w = *writes_;
    w.samplerState(stage, SamplerState::MagFilter, filter);
    w.samplerState(stage, SamplerState::MinFilter, filter);
    w.samplerState(stage, SamplerState::MipFilter, uint32_t(gfx::TextureFilter::None));
    w.samplerState(stage, SamplerState::AddressU, address);
    w.samplerState(stage, SamplerState::AddressV, address);
}

// An item drawn as the one before it finds the device as it wants it.
void StillFrameRenderer::setItemStates(const ItemDrawState& s)
{
    // Skipping is right only while the device still holds last_, so whatever alters these states
    // must clear lastSet_. The image must not be null; draw() has checked this before it gets
    // here.
    if (lastSet_ && s.same(last_))
        return;
    last_ = s;
    lastSet_ = true;
    OverlayStateWriter& w = *writes_;
    // Bit 2 adds the colour to the target and leaves alpha out of the blend; without it, alpha
    // mixes the two.
    const bool added = s.renderFlags & 0x4;
    w.renderState(RenderState::SrcBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::SrcAlpha));
    w.renderState(RenderState::DestBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    // Texture x factor x 2; with bit 3 the texture's alpha stands for its colour.
    const uint32_t texture = gfx::texarg::Texture | (s.renderFlags & 0x8 ? gfx::texarg::AlphaReplicate : 0u);
    // The doubling makes a factor of 0.5 neutral: a texel of 0.6 gives 0.6 * 0.5 * 2 = 0.6. Larger
    // factors brighten up to the limit of 1.
    w.stageState(0, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Modulate2x));
    w.stageState(0, TextureStageState::ColorArg1, texture);
    w.stageState(0, TextureStageState::ColorArg2, gfx::texarg::TFactor);
    // When the texture has no alpha, or bit 3 has used it as colour, the alpha comes from the
    // factor alone.
    const bool textureAlpha = s.image->hasAlpha() && !(s.renderFlags & 0x8);
    w.stageState(0, TextureStageState::AlphaOp,
                 uint32_t(textureAlpha ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg2));
    w.stageState(0, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    w.stageState(0, TextureStageState::AlphaArg2, gfx::texarg::TFactor);
    w.stageState(0, TextureStageState::TexCoordIndex, 0);
    w.stageState(0, TextureStageState::TextureTransformFlags, gfx::ttf::Count2);
    w.transform(gfx::TransformSlot::Texture0, frameMatrix(s.frame));
    setSamplerPreset(0, s.sharp ? kSamplerSharp : kSamplerDefault, s.wrapImage);
    w.texture(0, s.image->texture());
    // Disabling stage 1 ends the chain, so what an earlier item left there has no effect.
    if (!s.mask || !s.mask->texture()) {
        w.stageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        w.stageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
        return;
    }
    // The mask passes the colour through and scales (or, with bit 0, gives) the alpha.
    w.stageState(1, TextureStageState::TexCoordIndex, 0);
    w.stageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::SelectArg1));
    w.stageState(1, TextureStageState::ColorArg1, gfx::texarg::Current);
    // A mask of 0.5 over an alpha of 0.4 gives 0.2; with bit 0 the result is 0.5 and the item's
    // own alpha drops out.
    w.stageState(1, TextureStageState::AlphaOp,
                 uint32_t(s.renderFlags & 0x1 ? gfx::TextureOp::SelectArg1 : gfx::TextureOp::Modulate));
    w.stageState(1, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    w.stageState(1, TextureStageState::AlphaArg2, gfx::texarg::Current);
    w.stageState(1, TextureStageState::TextureTransformFlags, gfx::ttf::Count2);
    w.transform(gfx::TransformSlot::Texture1, frameMatrix(s.maskFrame));
    // The mask occupies stage 1, so the chain has to be closed one stage further on.
    w.stageState(2, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    w.stageState(2, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    setSamplerPreset(1, kSamplerSharp, s.wrapMask);
    w.texture(1, s.mask->texture());
}

void StillFrameRenderer::resetItemStates(const ItemDrawState& s)
{
    if (!s.mask)
        return;
    OverlayStateWriter& w = *writes_;
    w.texture(1, nullptr);
    w.stageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    w.stageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    // Stage 1 no longer matches last_. Were it still held valid, a following item with the same
    // mask would skip its states and draw unmasked.
    lastSet_ = false;
}

// Uploads once: a stream that has its buffer is used as it is, so halo copies, shadows and later
// frames share it until the text changes and the glyphs are replaced.
bool StillFrameRenderer::uploadGlyphs(KzMeshStream& glyphs)
{
    if (glyphs.buffer.buffer())
        return true;
    const GpuBufferTarget target{drawing_, false, true};
    if (!uploadMeshStream(GpuVertexBuffer::kDynamicRewrite, target, glyphs) || !glyphs.buffer.buffer())
        return Log::error(" DX Vertex stream not allocated");
    return true;
}

// Needs setItemStates() first. Colour and placement are not part of the item state, so a shadow or
// halo copy costs two writes and a draw.
bool StillFrameRenderer::drawQuad(const ItemMatrix& world, uint32_t textureFactor, KzMeshStream* glyphs)
{
    if (!drawing_)
        return false;
    OverlayStateWriter& w = *writes_;
    w.renderState(RenderState::TextureFactor, textureFactor);
    w.transform(gfx::TransformSlot::World, toDevice(world));
    if (!glyphs)
        return gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
    // Fewer than three vertices make no triangle, as with a text that has no visible glyphs; that
    // counts as success and needs no buffer.
    if (glyphs->vertexCount() < 3)
        return true;
    if (!uploadGlyphs(*glyphs))
        return false;
    // Glyphs have their own buffer and stride. Twelve vertices are drawn as four triangles, and
    // the quad's stream returns even when the draw fails, because the next item without glyphs
    // expects it.
    w.stream(glyphs->buffer.buffer(), glyphs->buffer.stride());
    const bool ok =
        gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, glyphs->vertexCount() / 3));
    w.stream(quad_.get(), kVertexBytes);
    return ok;
}

} // namespace qm
