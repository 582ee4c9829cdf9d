#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// The ghost ramp along u.
class ProcGhostMap : public Proc2DTexMap {
public:
    explicit ProcGhostMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
