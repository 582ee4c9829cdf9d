#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// Light falloff along u.
class ProcFalloffMap : public Proc2DTexMap {
public:
    explicit ProcFalloffMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
