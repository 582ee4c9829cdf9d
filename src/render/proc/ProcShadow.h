#pragma once

#include "render/proc/ProcTexMap.h"

#include <memory>

namespace qm {

namespace gfx {
class RenderToSurface;
}

class RenderTargetContext;

// "procshadow": the shadow casters of the current scene, drawn when the scene asked for them.
class ProcShadow : public Proc2DTexMap {
public:
    ProcShadow(RenderTargetContext& context, int32_t details);
    ~ProcShadow() override;

    // Draws the casters when requested; true when there was nothing to do.
    bool allocate() override;
    void releaseExtra() override;
    uint32_t width() const override { return actualWidth_; }
    uint32_t height() const override { return actualHeight_; }
    uint32_t format() const override { return uint32_t(format_); }

    bool renderCasters();
    // What the scene sets: the size it wants and the request for this frame.
    void setRequestedSize(uint32_t width, uint32_t height)
    {
        requestedWidth_ = width;
        requestedHeight_ = height;
    }
    void request() { request_ = true; }
    bool requested() const { return request_; }
    bool busy() const { return busy_; }

private:
    bool createTarget();

    RenderTargetContext& context_;
    bool request_ = false;
    bool busy_ = false;
    std::unique_ptr<gfx::RenderToSurface> renderer_;
};

} // namespace qm
