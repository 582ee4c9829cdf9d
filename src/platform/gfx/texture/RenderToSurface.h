#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/Device.h"

namespace qm::gfx {

// Draws a scene into a surface: beginScene makes the surface the render target (with a depth
// buffer of its own when asked) and the viewport; endScene restores what was set before.
class RenderToSurface {
public:
    static Result create(Device& device, std::uint32_t width, std::uint32_t height, Format format, bool depthStencil,
                         Format depthFormat, std::unique_ptr<RenderToSurface>& out);

    // A null viewport covers the whole surface. INVALIDCALL while a scene is open.
    Result beginScene(Surface* surface, const Viewport* viewport);
    // `mipFilter` is accepted for the callers' sake; the surface is one level and keeps it.
    Result endScene(std::uint32_t mipFilter);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    Format format() const { return format_; }

private:
    RenderToSurface(Device& device, std::uint32_t width, std::uint32_t height, Format format);
    void restore();

    Device& device_;
    std::uint32_t width_;
    std::uint32_t height_;
    Format format_;
    Ref<Surface> depth_;
    bool inScene_ = false;
    // Held, as the device lets go of them while the scene is drawn.
    Ref<Surface> savedTarget_;
    Ref<Surface> savedDepth_;
    Viewport savedViewport_;
};

} // namespace qm::gfx
