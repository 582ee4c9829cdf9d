/*
 * Declares a generated one-texel map whose constant colour ignores coordinate and texel size.
 */
#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// A neutral colour.
class ProcWhiteMap : public Proc2DTexMap {
public:
    explicit ProcWhiteMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
