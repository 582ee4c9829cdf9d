#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gfx/Surface.h"
#include "platform/gfx/gl/GlCore.h"
#include "platform/gfx/SurfaceMemory.h"

namespace qm::gfx {

// Where a surface's pixels live in GL: a level (and cube face) of a texture, or a renderbuffer.
struct GlImage {
    std::uint32_t texture = 0;
    std::uint32_t target = 0;   // the 2D or cube-face target of the level
    std::uint32_t level = 0;
    std::uint32_t renderbuffer = 0;
};

// A surface: a texture level, a render target, a depth buffer, the back buffer, or plain
// memory. Locks hand out a copy in memory: read back from GL first where GL draws into the
// surface, and uploaded again on unlock.
class GlSurface final : public Surface {
public:
    GlSurface(std::shared_ptr<GlCore> core, const SurfaceDesc& desc, const GlImage& image, bool lockable, bool ownsImage);
    ~GlSurface() override;

    // A texture of `levels` levels (6 faces when `cube`) allocated for `format`; 0 when GL
    // cannot hold the format. DXT formats are held expanded when the driver lacks S3TC.
    static std::uint32_t createTexture(GlCore& core, Format format, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t levels, bool cube);
    static std::uint32_t createRenderbuffer(Format format, std::uint32_t width, std::uint32_t height);

    ResourceType type() const override { return desc_.type; }
    Pool pool() const override { return desc_.pool; }
    SurfaceDesc desc() const override { return desc_; }
    Result lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Result unlockRect() override;

    const GlImage& image() const { return image_; }
    bool hasImage() const { return image_.texture != 0 || image_.renderbuffer != 0; }
    // Attaches the image to the framebuffer bound at `framebufferTarget`.
    void attach(std::uint32_t framebufferTarget, std::uint32_t attachment) const;
    // Copies the GL pixels into `memory` (a surface of the same size and format).
    bool readInto(SurfaceMemory& memory) const;
    SurfaceMemory& memory();
    bool hasMemory() const { return memory_.has_value(); }
    void upload();
    // Counts the surface among its core's default-pool objects (surfaces the caller creates).
    void countInPool() { counted_ = std::make_unique<DefaultPoolCount>(*core_, desc_.pool); }

private:
    std::shared_ptr<GlCore> core_;
    SurfaceDesc desc_;
    GlImage image_;
    bool lockable_;
    bool ownsImage_;
    bool uploadOnUnlock_ = false;
    std::optional<SurfaceMemory> memory_;
    std::unique_ptr<DefaultPoolCount> counted_;
};

} // namespace qm::gfx
