#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// The normalisation cube: each texel holds its direction, normalised.
class ProcNormalizerTexMap : public ProcCubeTexMap {
public:
    explicit ProcNormalizerTexMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
