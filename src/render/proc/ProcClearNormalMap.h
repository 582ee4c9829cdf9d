/*
 * Declares a generated texture whose texel query gives one constant normal, whatever the
 * coordinate.
 */
#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// A flat normal.
class ProcClearNormalMap : public Proc2DTexMap {
public:
    explicit ProcClearNormalMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
