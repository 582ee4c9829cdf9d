#pragma once

#include <cstdint>

namespace qm {

class DataStream;
struct Pose;
struct FrameTimeStep;

// The main character's trail that the scene owns; built by path finding.
class SceneTrailPart {
public:
    virtual ~SceneTrailPart() = default;

    virtual void update(const FrameTimeStep& step) = 0;
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
    // A free place near the main character for a follower: a 3 x 4 pose; false when none.
    virtual bool findFreePose(Pose&) const { return false; }
};

} // namespace qm
