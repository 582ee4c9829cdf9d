/*
 * Draws textures as flat rectangles over the screen, placed in virtual coordinates that are scaled
 * to the viewport. Drawing by name goes through a cache of handles; drawing by handle allocates
 * the texture if needed, prepares the vertex buffer and declaration, sets the fixed-function
 * states and draws two triangles. The buffer and declaration belong to one device and can be
 * dropped apart from the handles, while releaseAll drops both.
 */
#include "render/texture/ScreenImageRenderer.h"

#include "platform/gfx/Device.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qm {

namespace {

// Pre-transformed position (x, y, z, 1/w), colour, texture coordinate.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// The declaration offsets 0, 16 and 20 and the stream stride rely on this layout: 16 + 4 + 8 = 28
// bytes.
static_assert(sizeof(ScreenVertex) == 28);

// Two triangles without an index buffer, so two corners are stored twice.
constexpr uint32_t kVertices = 6;

// Takes red, green, blue, alpha and packs them as ARGB, clamped and rounded: {1, 0.5, 0, 1} gives
// 0xFFFF8000.
uint32_t packColor(const float c[4])
{
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

void setSampler(gfx::Device& device, uint32_t stage)
{
    device.setSamplerState(stage, gfx::SamplerState::MagFilter, uint32_t(gfx::TextureFilter::Linear));
    device.setSamplerState(stage, gfx::SamplerState::MinFilter, uint32_t(gfx::TextureFilter::Linear));
    device.setSamplerState(stage, gfx::SamplerState::MipFilter, uint32_t(gfx::TextureFilter::None));
    // Clamping keeps linear filtering from mixing in texels of the opposite edge.
    device.setSamplerState(stage, gfx::SamplerState::AddressU, uint32_t(gfx::TextureAddress::Clamp));
    device.setSamplerState(stage, gfx::SamplerState::AddressV, uint32_t(gfx::TextureAddress::Clamp));
}

// Earlier states are not saved, so whatever draws next must set the ones it depends on.
void setStates(gfx::Device& device, const ScreenImageStyle& style, bool masked)
{
    using gfx::RenderState;
    using gfx::TextureStageState;
    // Null shaders select the fixed-function pipeline, which the stage states below control.
    device.setVertexShader(nullptr);
    device.setPixelShader(nullptr);
    device.setRenderState(RenderState::Lighting, 0);
    device.setRenderState(RenderState::ZEnable, 0);
    device.setRenderState(RenderState::ZWriteEnable, 0);
    device.setRenderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
    device.setRenderState(RenderState::AlphaBlendEnable, 1);
    // Additive blending ignores the source alpha; otherwise alpha mixes the image with what is
    // behind it.
    const bool added = style.renderFlags & ScreenImageStyle::kSecondBlend;
    device.setRenderState(RenderState::SrcBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::SrcAlpha));
    device.setRenderState(RenderState::DestBlend, uint32_t(added ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    const uint32_t texture = gfx::texarg::Texture
        | (style.renderFlags & ScreenImageStyle::kAlphaAsColor ? gfx::texarg::AlphaReplicate : 0u);
    // With the doubled product, a vertex colour of about 0.5 leaves the texture's brightness
    // unchanged.
    const gfx::TextureOp colorOp = style.doubled ? gfx::TextureOp::Modulate2x : gfx::TextureOp::Modulate;
    device.setTextureStageState(0, TextureStageState::ColorOp, uint32_t(colorOp));
    device.setTextureStageState(0, TextureStageState::ColorArg1, texture);
    device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::texarg::Diffuse);
    device.setTextureStageState(0, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Modulate));
    device.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::texarg::Diffuse);
    setSampler(device, 0);
    if (!masked) {
        // Stops the stage chain here, so settings left in stage 1 have no effect.
        device.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        device.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
        return;
    }
    // The mask passes the colour through and gives (or scales) the alpha.
    const bool alone = style.renderFlags & ScreenImageStyle::kMaskAlphaAlone;
    // The vertices carry a single coordinate set, so the mask is stretched over the same rectangle
    // as the image.
    device.setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    device.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::SelectArg1));
    device.setTextureStageState(1, TextureStageState::ColorArg1, gfx::texarg::Current);
    // Alone, the mask's alpha replaces the image's; otherwise they multiply, so 0.5 and 0.5 give
    // 0.25.
    device.setTextureStageState(1, TextureStageState::AlphaOp,
                                uint32_t(alone ? gfx::TextureOp::SelectArg1 : gfx::TextureOp::Modulate));
    device.setTextureStageState(1, TextureStageState::AlphaArg1, gfx::texarg::Texture);
    device.setTextureStageState(1, TextureStageState::AlphaArg2, gfx::texarg::Current);
    device.setTextureStageState(2, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
    device.setTextureStageState(2, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    setSampler(device, 1);
}

// The mask is looked up, not held: its owner (the post effects) keeps it allocated and may
// release it at any frame. Without a texture the image is drawn unmasked.
DXTextureHandler* findMask(const std::string& name)
{
    TextureRegistry* registry = TextureRegistry::current();
    if (name.empty() || !registry)
        return nullptr;
    std::string key = name;
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    DXTextureHandler* mask = registry->find(key);
    return mask && mask->texture() ? mask : nullptr;
}

} // namespace

ScreenImageRenderer::ScreenImageRenderer() = default;

ScreenImageRenderer::~ScreenImageRenderer()
{
    releaseAll();
}

// The map owns the handle; the pointer is good until release for that name or releaseAll.
TextureHandle* ScreenImageRenderer::handleFor(const std::string& name)
{
    auto& slot = handles_[name];
    if (!slot) {
        slot = std::make_unique<TextureHandle>();
        slot->init(name.c_str(), TextureHandle::kFlat, 3, 3, 0);
    }
    // Asked again on each call for as long as the handle has no handler.
    if (!slot->handler())
        slot->allocateDefault(0, false);
    return slot.get();
}

bool ScreenImageRenderer::prepare(gfx::Device& device)
{
    // Objects of one device can't be used with another. This must run before the new pointer is
    // stored, because releaseDevice clears it.
    if (bufferDevice_ != &device)
        releaseDevice();
    bufferDevice_ = &device;
    if (!declaration_) {
        // The entry with stream 0xFF is the end marker that Direct3D 9 requires.
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float4, gfx::DeclMethod::Default, gfx::DeclUsage::PositionT, 0},
            {0, 16, gfx::DeclType::Color, gfx::DeclMethod::Default, gfx::DeclUsage::Color, 0},
            {0, 20, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
            {0xFF, 0, gfx::DeclType::Unused, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0}};
        if (gfx::failed(device.createVertexDeclaration(elements, declaration_)))
            return false;
    }
    // A default-pool buffer must be released before a Direct3D 9 device reset; releaseDevice does
    // this and the next draw makes a new one.
    if (!buffer_ && gfx::failed(device.createVertexBuffer(kVertices * sizeof(ScreenVertex),
                                                          gfx::usage::WriteOnly | gfx::usage::Dynamic, 0,
                                                          gfx::Pool::Default, buffer_)))
        return false;
    return true;
}

bool ScreenImageRenderer::draw(gfx::Device& device, const std::string& texture, float x, float y, float width,
                               float height, const float color[4])
{
    return draw(device, *handleFor(texture), x, y, width, height, color);
}

bool ScreenImageRenderer::draw(gfx::Device& device, const std::string& texture, float x, float y, float width,
                               float height, const float color[4], const ScreenImageStyle& style)
{
    return draw(device, *handleFor(texture), x, y, width, height, color, style);
}

bool ScreenImageRenderer::draw(gfx::Device& device, const TextureHandle& handle, float x, float y, float width,
                               float height, const float color[4], const ScreenImageStyle& style)
{
    DXTextureHandler* handler = handle.currentHandler();
    // Overlay images are wanted now, not at the registry's next allocate-all.
    if (!handler || (!handler->texture() && !handler->allocate()))
        return false;
    DXTextureHandler* mask = findMask(style.mask);
    if (!prepare(device))
        return false;
    gfx::Viewport viewport;
    device.getViewport(viewport);
    // In a viewport at 0 that is twice kVirtualWidth wide, sx is 2, so x = 10 and width = 100 give
    // left = 19.5 and right = 219.5.
    const float sx = float(viewport.width) / kVirtualWidth, sy = float(viewport.height) / kVirtualHeight;
    // Texel centres on pixel centres, as Direct3D 9 maps them.
    const float left = float(viewport.x) + x * sx - 0.5f, top = float(viewport.y) + y * sy - 0.5f;
    const float right = left + width * sx, bottom = top + height * sy;
    const uint32_t c = packColor(color);
    // The winding order is free, as culling is turned off.
    const ScreenVertex quad[kVertices] = {
        {left, top, 0.0f, 1.0f, c, 0.0f, 0.0f},     {right, top, 0.0f, 1.0f, c, 1.0f, 0.0f},
        {left, bottom, 0.0f, 1.0f, c, 0.0f, 1.0f},  {right, top, 0.0f, 1.0f, c, 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, c, 1.0f, 1.0f}, {left, bottom, 0.0f, 1.0f, c, 0.0f, 1.0f}};
    void* data = nullptr;
    // Discard hands out fresh memory, so vertices of an earlier draw that the device may still be
    // reading are not overwritten.
    if (gfx::failed(buffer_->lock(0, 0, data, gfx::lock::Discard)) || !data)
        return false;
    std::memcpy(data, quad, sizeof quad);
    buffer_->unlock();
    setStates(device, style, mask != nullptr);
    device.setVertexDeclaration(declaration_.get());
    device.setStreamSource(0, buffer_.get(), 0, sizeof(ScreenVertex));
    device.setTexture(0, handler->texture());
    if (mask)
        device.setTexture(1, mask->texture());
    // The last argument counts triangles, not vertices.
    const bool drawn = gfx::succeeded(device.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
    // The device holds a reference to a bound texture, so unbinding lets it be freed once its
    // handler drops it.
    device.setTexture(0, nullptr);
    // Stage 1 is switched off again so that the mask does not affect later single-texture drawing.
    if (mask) {
        device.setTexture(1, nullptr);
        device.setTextureStageState(1, gfx::TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        device.setTextureStageState(1, gfx::TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    }
    return drawn;
}

// Unknown names are ignored; drawing by the name again makes a new handle.
void ScreenImageRenderer::release(const std::string& texture)
{
    auto it = handles_.find(texture);
    if (it == handles_.end())
        return;
    it->second->release(false);
    handles_.erase(it);
}

// Keeps the handles, so images stay attached while the device objects are remade.
void ScreenImageRenderer::releaseDevice()
{
    buffer_.reset();
    declaration_.reset();
    bufferDevice_ = nullptr;
}

void ScreenImageRenderer::releaseAll()
{
    // Each handle lets go of its texture before the map destroys it.
    for (auto& [name, handle] : handles_)
        handle->release(true);
    handles_.clear();
    releaseDevice();
}

} // namespace qm
