#pragma once

#include "render/proc/ProcTexMap.h"

#include <memory>

namespace qm {

namespace gfx {
class RenderToSurface;
}

class RenderTargetContext;

// "procmirror": the water reflection, drawn when the camera asked for it this frame.
class ProcMirror : public Proc2DTexMap {
public:
    ProcMirror(RenderTargetContext& context, int32_t details);
    ~ProcMirror() override;

    // Renders the reflection when one was requested; true when there was nothing to do.
    bool allocate() override;
    void releaseExtra() override;
    uint32_t width() const override { return actualWidth_; }
    uint32_t height() const override { return actualHeight_; }

    // What the camera sets: the plane to reflect about, and the request for this frame.
    void setMirrorPlane(const float point[3], const float normal[3]);
    bool requested() const { return request_; }
    bool busy() const { return busy_; }

private:
    bool createTarget();
    bool render();

    RenderTargetContext& context_;
    bool busy_ = false;
    bool request_ = false;
    float point_[3] = {0.0f, 0.0f, 0.0f};
    float normal_[3] = {0.0f, 1.0f, 0.0f};
    std::unique_ptr<gfx::RenderToSurface> renderer_;
};

} // namespace qm
