#pragma once

#include "platform/gfx/Records.h"
#include "platform/gfx/Ref.h"
#include "render/proc/ProcTexMap.h"

#include <cstdint>
#include <memory>

namespace qm {

namespace gfx {
class Device;
class RenderToSurface;
class Surface;
class Texture;
} // namespace gfx

class RenderTargetContext;

// A procedural texture the renderer draws into through a surface renderer. Subclasses decide
// when and at which size the texture is made (allocate); begin and end bracket the drawing.
class ProcRenderTarget : public ProcTexMap {
public:
    ProcRenderTarget(const char* name, RenderTargetContext& context, int32_t details);
    ~ProcRenderTarget() override;

    void releaseExtra() override;

    // Makes the texture at the requested size, adapting it to the device and halving it on
    // failure; into `out` when given, else as the handler's texture.
    bool create(gfx::Ref<gfx::Texture>* out = nullptr);
    bool begin(bool clear);
    bool end();

    uint32_t requestedWidth() const { return requestedWidth_; }
    uint32_t requestedHeight() const { return requestedHeight_; }
    void setRequestedSize(uint32_t width, uint32_t height)
    {
        requestedWidth_ = width;
        requestedHeight_ = height;
    }
    void setOwnClearColor(uint32_t color)
    {
        clearColor_ = color;
        ownClearColor_ = true;
    }
    bool hasRenderer() const { return renderer_ != nullptr; }

protected:
    gfx::Device* device() const;
    // The back buffer's description; false without a device.
    bool backBuffer(gfx::SurfaceDesc& out) const;
    void releaseRenderer();
    // create() as a static, single-level texture of the default pool, logging a failure.
    bool createInDefaultPool();

    RenderTargetContext& context_;
    gfx::Surface* surface_ = nullptr;
    std::unique_ptr<gfx::RenderToSurface> renderer_;
    uint32_t clearColor_ = 0;
    bool ownClearColor_ = false;
    uint32_t endFilter_ = 0;
    uint32_t requestedWidth_ = 0;
    uint32_t requestedHeight_ = 0;
    bool dynamic_ = false;
    bool depth_ = false;
};

} // namespace qm
