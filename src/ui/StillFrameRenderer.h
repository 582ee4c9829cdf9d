#pragma once

#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "render/CacheBypass.h"
#include "ui/OverlayStateWriter.h"
#include "ui/ItemMatrix.h"

#include <cstdint>
#include <optional>

namespace qm {

namespace gfx {
class Device;
} // namespace gfx

class DXTextureHandler;
class KzMeshStream;
class RenderCore;
struct ScriptFrame;

// How one item's image is drawn (the fixed pipeline's stages 0 and 1).
struct ItemDrawState {
    DXTextureHandler* image = nullptr;
    DXTextureHandler* mask = nullptr;
    uint32_t renderFlags = 0;
    bool sharp = false;
    bool wrapImage = false;
    bool wrapMask = false;
    // Texture rectangles: u' = u * dx + x, v' = v * dy + y.
    float frame[4] = {0, 0, 1, 1};
    float maskFrame[4] = {0, 0, 1, 1};

    // Field by field, the rectangles by their bits.
    bool same(const ItemDrawState& other) const;
};

// Draws overlay quads through the graphics layer: the shared unit quad, the overlay's two
// fixed transforms onto the whole target, the item's transform as the world matrix and its
// colour as the texture factor. Its states go to the device around the render core's state
// cache, which forgets at once what it believed the device held. Within one stretch of the
// overlay's own drawing a value the device holds is not sent again: the states items share
// go once, and an item sends what differs from the item before.
class StillFrameRenderer {
public:
    static constexpr uint32_t kSamplerSharp = 14;
    static constexpr uint32_t kSamplerDefault = 15;
    static constexpr uint32_t kQuadVertices = 6;
    static constexpr uint32_t kVertexBytes = 20;

    explicit StillFrameRenderer(RenderCore& core) : core_(core) {}
    virtual ~StillFrameRenderer() = default;
    StillFrameRenderer(const StillFrameRenderer&) = delete;
    StillFrameRenderer& operator=(const StillFrameRenderer&) = delete;

    bool hasDevice() const;
    bool createVertexBuffer();
    bool hasVertexBuffer() const { return quad_.get() != nullptr; }
    void releaseVertexBuffer();

    // Sets the overlay's transforms and fixed states; false when nothing can be drawn.
    virtual bool begin();
    // The same again, after something drew through the state cache (an overlay particle).
    virtual void setFixedStates();
    virtual void end();
    virtual void setItemStates(const ItemDrawState& state);
    virtual void resetItemStates(const ItemDrawState& state);
    // The shared quad, or the glyph stream of a text (given a device buffer first).
    virtual bool drawQuad(const ItemMatrix& world, uint32_t textureFactor, KzMeshStream* glyphs = nullptr);

protected:
    // The device, the declaration made and the quad; false when nothing can be drawn.
    bool startDrawing();
    void stopDrawing();
    // A text's glyph stream on the device; false (logged) when it has no buffer.
    bool uploadGlyphs(KzMeshStream& glyphs);
    static gfx::Matrix toDevice(const ItemMatrix& m);
    static gfx::Matrix frameMatrix(const float f[4]);
    static gfx::Matrix overlayView();
    static gfx::Matrix overlayProjection();
    gfx::Device* device() const;

    RenderCore& core_;
    gfx::Ref<gfx::VertexBuffer> quad_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    gfx::Device* drawing_ = nullptr;
    std::optional<CacheBypass> around_; // while drawing

private:
    void setSamplerPreset(uint32_t stage, uint32_t preset, bool wrap);

    std::optional<OverlayStateWriter> writes_; // while drawing
    // The states of the last item set in this stretch.
    ItemDrawState last_;
    bool lastSet_ = false;
};

} // namespace qm
