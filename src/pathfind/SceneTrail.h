#pragma once

#include "core/math/Vector3.h"
#include "scene/parts/SceneTrailPart.h"

#include <vector>

namespace qm {

// The main character's trail. Seam until path finding is built: its points, then the
// spacing and the follow distance, kept and saved but never extended.
class SceneTrail final : public SceneTrailPart {
public:
    void update(const FrameTimeStep&) override {}
    // A u32 point count, the points, then the two floats.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    std::vector<Vector3> points;
    float spacing = 4.0f;
    float followDistance = 1.5f;
};

} // namespace qm
