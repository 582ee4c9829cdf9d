#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// A flat normal in the compressed normal layout.
class ProcClearCompressedNormalMap : public Proc2DTexMap {
public:
    explicit ProcClearCompressedNormalMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
