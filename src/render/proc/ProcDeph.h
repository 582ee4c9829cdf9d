#pragma once

#include "render/proc/ProcRenderTarget.h"

namespace qm {

// "procdepth": the scene depth for depth of field, at the back buffer's size.
class ProcDeph : public ProcRenderTarget {
public:
    ProcDeph(RenderTargetContext& context, int32_t details);

    bool allocate() override;
    bool render();
};

} // namespace qm
