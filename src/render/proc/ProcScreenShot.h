#pragma once

#include "render/proc/ProcRenderTarget.h"

namespace qm {

// "procscreenshot": the current camera view, captured again at every attachment.
class ProcScreenShot : public ProcRenderTarget {
public:
    ProcScreenShot(RenderTargetContext& context, int32_t details, const char* name = "procscreenshot");

    bool allocate() override { return capture(); }
    bool isScreenShot() const override { return true; }
    bool capture();
};

} // namespace qm
