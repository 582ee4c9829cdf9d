/*
 * Redirects a device's drawing into a given surface for one scene and puts the earlier target,
 * depth buffer and viewport back afterwards. create makes the optional depth buffer once, and
 * beginScene binds it along with the surface. A successful beginScene has to be matched by
 * endScene, since inScene_ refuses another begin until then.
 */
#include "platform/gfx/texture/RenderToSurface.h"

#include "platform/gfx/Surface.h"

namespace qm::gfx {

RenderToSurface::RenderToSurface(Device& device, std::uint32_t width, std::uint32_t height, Format format)
    : device_(device), width_(width), height_(height), format_(format)
{
}

Result RenderToSurface::create(Device& device, std::uint32_t width, std::uint32_t height, Format format,
                               bool depthStencil, Format depthFormat, std::unique_ptr<RenderToSurface>& out)
{
    if (width == 0 || height == 0)
        return Result::InvalidCall;
    std::unique_ptr<RenderToSurface> renderer(new RenderToSurface(device, width, height, format));
    if (depthStencil) {
        const Result r = device.createDepthStencilSurface(width, height, depthFormat, MultisampleType::None, 0, false,
                                                          renderer->depth_);
        // On failure out is left untouched, and the unique_ptr frees the half-built renderer.
        if (failed(r))
            return r;
    }
    out = std::move(renderer);
    return Result::Ok;
}

Result RenderToSurface::beginScene(Surface* surface, const Viewport* viewport)
{
    if (inScene_ || !surface)
        return Result::InvalidCall;
    Surface* target = nullptr;
    Surface* depth = nullptr;
    device_.getRenderTarget(0, target);
    device_.getDepthStencilSurface(depth);
    savedTarget_.reset(target);
    savedDepth_.reset(depth);
    device_.getViewport(savedViewport_);
    const SurfaceDesc desc = surface->desc();
    const Viewport whole{0, 0, desc.width, desc.height, 0.0f, 1.0f};
    Result r = device_.setRenderTarget(0, surface);
    // depth_ is null when no depth buffer was asked for, so the caller's own is unbound for the
    // scene.
    if (succeeded(r))
        r = device_.setDepthStencilSurface(depth_.get());
    if (succeeded(r))
        r = device_.setViewport(viewport ? *viewport : whole);
    if (succeeded(r))
        r = device_.beginScene();
    // The first failing step skips the later ones and restore puts the saved state back; inScene_
    // stays false, so no endScene is due.
    if (failed(r)) {
        restore();
        return r;
    }
    inScene_ = true;
    return Result::Ok;
}

Result RenderToSurface::endScene(std::uint32_t)
{
    if (!inScene_)
        return Result::InvalidCall;
    const Result r = device_.endScene();
    // The old state comes back even when the device fails to end the scene; that failure is still
    // returned.
    restore();
    inScene_ = false;
    return r;
}

void RenderToSurface::restore()
{
    if (savedTarget_)
        device_.setRenderTarget(0, savedTarget_.get());
    // Set even when null: if no depth buffer was bound before, the scene's own must be unbound
    // again.
    device_.setDepthStencilSurface(savedDepth_.get());
    device_.setViewport(savedViewport_);
    savedTarget_.reset();
    savedDepth_.reset();
}

} // namespace qm::gfx
