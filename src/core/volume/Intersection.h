#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;

// A bounding volume with overlap tests. The kind numbers are also the stream codes.
class Intersection {
public:
    enum Kind : uint32_t { Box = 0, Sphere = 1, Frustum = 2, None = 4 };

    virtual ~Intersection() = default;

    virtual Kind kind() const = 0;
    virtual bool intersects(const Intersection& other) const = 0;
    virtual void setMatrix(const Pose& pose) = 0;
    virtual void setMatrixAndSize(const Pose& pose, float size) = 0;
    virtual void setMatrixAndExtents(const Pose& pose, const Vector3& extents) = 0;
    virtual Pose matrix() const = 0;
    virtual float radius() const = 0;
    // Bytes written, or the first negative stream result.
    virtual int32_t write(DataStream& stream) const = 0;
    // Bytes read, or a negative result when the stream ends early.
    virtual int32_t read(DataStream& stream) = 0;
};

// A new volume of the given kind; None and unknown kinds give null (unknown ones logged).
std::unique_ptr<Intersection> createIntersection(uint32_t kind);

// The kind word (None without a volume), then the volume.
int32_t writeIntersection(DataStream& stream, const Intersection* volume);

// Reads the kind word and the volume into `out` (null for None). An unknown kind fails
// the read: its bytes cannot be skipped, so the stream would be out of step.
int32_t readIntersection(DataStream& stream, std::unique_ptr<Intersection>& out);

} // namespace qm
