#pragma once

#include "render/proc/ProcTexMap.h"

namespace qm {

// The specular power table: N.H along u, the power along v.
class ProcSpecularNHxKMap : public Proc2DTexMap {
public:
    explicit ProcSpecularNHxKMap(int32_t details);

    TexelValue texelValue(const float* coordinate, const float* texelSize) const override;
};

} // namespace qm
