#pragma once

#include "render/proc/ProcScreenShot.h"

namespace qm {

// "procfullscreenshot": the current camera view, captured once and kept until unloaded.
class ProcFullScreenShot : public ProcScreenShot {
public:
    ProcFullScreenShot(RenderTargetContext& context, int32_t details);

    bool allocate() override;
};

} // namespace qm
