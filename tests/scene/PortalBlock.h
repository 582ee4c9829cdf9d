#pragma once

#include "core/math/Pose.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>

namespace qm::test {

// Builds a visibility block in code for the portal walk's tests and bench.
class PortalBlock {
public:
    explicit PortalBlock(ScenePvs& pvs) : pvs_(pvs) {}

    // An area of one box; its index.
    int32_t addArea(const Vector3& centre, const Vector3& extents);
    // A portal joining areas a and b (either -1), listed in the portal list of each; its index.
    int32_t addPortal(int32_t a, int32_t b, const Vector3& centre, const Vector3& extents);
    // The same, turned to the pose's axes.
    int32_t addPortalAt(int32_t a, int32_t b, const Pose& pose, const Vector3& extents);

private:
    ScenePvs& pvs_;
};

} // namespace qm::test
