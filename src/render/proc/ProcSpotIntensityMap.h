#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// A circular spot mask: 1 at the centre, 0 outside the inscribed circle.
class ProcSpotIntensityMap : public Proc2DTexMap {
public:
    explicit ProcSpotIntensityMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
