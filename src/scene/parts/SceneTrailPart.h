#pragma once

#include <cstdint>

namespace qm {

class DataStream;
struct FrameTimeStep;

// The main character's trail that the scene owns; built by path finding.
class SceneTrailPart {
public:
    virtual ~SceneTrailPart() = default;

    virtual void update(const FrameTimeStep& step) = 0;
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
};

} // namespace qm
