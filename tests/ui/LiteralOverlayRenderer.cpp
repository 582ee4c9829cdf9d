/*
 * Sends the overlay's fixed-function states through around_ for each item, whether or not the
 * device already holds them. A frame runs begin(), then setItemStates(), drawQuad() and
 * resetItemStates() for an item, then end(). Depth, culling, vertex layout and the quad's buffer
 * are set once by setFixedStates(), so drawQuad() must put that buffer back after drawing text.
 * Texture stage 0 colours the image and stage 1 applies an optional mask to its alpha.
 */
#include "LiteralOverlayRenderer.h"

#include "model/KzMeshStream.h"
#include "platform/gfx/Device.h"
#include "render/texture/DXTextureHandler.h"

namespace qm::test {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

bool LiteralOverlayRenderer::begin()
{
    if (!startDrawing())
        return false;
    setFixedStates();
    return true;
}

void LiteralOverlayRenderer::setFixedStates()
{
    // Without around_ there is nothing to send through, so the call leaves the device as it is.
    if (!around_)
        return;
    CacheBypass& a = *around_;
    a.setTransform(gfx::TransformSlot::View, overlayView());
    a.setTransform(gfx::TransformSlot::Projection, overlayProjection());
    // A bound shader would take the place of the transforms and texture stages that the items rely
    // on.
    a.unbindShaders();
    a.setRenderState(RenderState::Lighting, 0);
    a.setRenderState(RenderState::ZEnable, 0);
    a.setRenderState(RenderState::ZWriteEnable, 0);
    a.setRenderState(RenderState::FogEnable, 0);
    // A negative scale in an item's matrix mirrors the quad and turns its winding round; with
    // culling off it is still drawn.
    a.setRenderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
    a.setRenderState(RenderState::AlphaBlendEnable, 1);
    a.setRenderState(RenderState::AlphaTestEnable, 0);
    a.setVertexDeclaration(declaration_.get());
    a.setStreamSource(quad_.get(), kVertexBytes);
}

void LiteralOverlayRenderer::end()
{
    if (!drawing_)
        return;
    CacheBypass& a = *around_;
    // Both stages may still hold an item's texture and frame matrix. Left on, the transform would
    // shift the texture coordinates of later fixed-function draws.
    for (uint32_t stage = 0; stage < 2; ++stage) {
        a.setTexture(stage, nullptr);
        a.setTextureStageState(stage, TextureStageState::TextureTransformFlags, gfx::ttf::Disable);
    }
    a.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    a.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    stopDrawing();
}

// Only kSamplerSharp gives point sampling; any other preset is linear. Mip filtering is off, so
// the top level alone is sampled.
void LiteralOverlayRenderer::setSamplerPreset(uint32_t stage, uint32_t preset, bool wrap)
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

// Needs around_ and a non-null s.image; the mask may be null. Stage 0 is sent in full, so nothing
// from the previous item's stage 0 shows through.
void LiteralOverlayRenderer::setItemStates(const ItemDrawState& s)
{
    CacheBypass& a = *around_;
    // Bit 0x4 adds the source colour to the target unweighted by alpha; otherwise the two are
    // mixed by source alpha.
    const bool added = s.renderFlags & 0x4;
    a.setRenderState(RenderState::SrcBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::SrcAlpha));
    a.setRenderState(RenderState::DestBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    // Bit 0x8 spreads the texture's alpha over the colour channels, and the output alpha then
    // comes from the factor alone.
    const uint32_t texture = gfx::texarg::Texture | (s.renderFlags & 0x8 ? gfx::texarg::AlphaReplicate : 0u);
    // The product is doubled, so a factor channel of 0x80 leaves the texture about as it is:
    // 128/255 * 2 is 1.004. Higher values brighten it.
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
    // A mask whose texture is absent is treated as no mask. Disabling stage 1 ends the chain after
    // the image.
    if (!s.mask || !s.mask->texture()) {
        a.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        a.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
        return;
    }
    a.setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    // The mask leaves colour alone and works on alpha. With image alpha 0.5 and mask alpha 0.5 the
    // result is 0.25, or 0.5 from the mask alone when bit 0x1 is set.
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

void LiteralOverlayRenderer::resetItemStates(const ItemDrawState& s)
{
    // Stage 0 is left as it stands because the next setItemStates() sends it whole.
    if (s.mask) {
        around_->setTexture(1, nullptr);
        around_->setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        around_->setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    }
}

bool LiteralOverlayRenderer::drawQuad(const ItemMatrix& world, uint32_t textureFactor, KzMeshStream* glyphs)
{
    if (!drawing_)
        return false;
    around_->setRenderState(RenderState::TextureFactor, textureFactor);
    around_->setTransform(gfx::TransformSlot::World, toDevice(world));
    if (!glyphs)
        return gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
    // Text with no complete triangle counts as drawn, not as a failure. Otherwise three vertices
    // make a triangle, so 24 vertices give 8.
    if (glyphs->vertexCount() < 3)
        return true;
    if (!uploadGlyphs(*glyphs))
        return false;
    around_->setStreamSource(glyphs->buffer.buffer(), glyphs->buffer.stride());
    // The result is kept until the quad's buffer is bound again, even after a failed draw;
    // otherwise the next plain quad would read glyph vertices.
    const bool ok =
        gfx::succeeded(drawing_->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, glyphs->vertexCount() / 3));
    around_->setStreamSource(quad_.get(), kVertexBytes);
    return ok;
}

} // namespace qm::test
