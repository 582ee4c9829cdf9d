#pragma once

#include "core/volume/BoundingFrame.h"
#include "core/volume/Intersection.h"

namespace qm {

class IntersectionSphere : public Intersection {
public:
    static constexpr int32_t kStreamSize = 52;

    Kind kind() const override { return Sphere; }
    bool intersects(const Intersection& other) const override;
    // Keeps the radius; the axes are taken as given.
    void setMatrix(const Pose& pose) override;
    void setMatrixAndSize(const Pose& pose, float size) override;
    void setMatrixAndExtents(const Pose& pose, const Vector3& extents) override;
    // Unit axes at the centre: the same sphere as setMatrixAndSize of a pose that only
    // translates, without normalising its axes.
    void setCentreAndRadius(const Vector3& centre, float radius) { frame_.setAt(centre, radius); }
    Pose matrix() const override { return frame_.pose; }
    float radius() const override { return frame_.radius; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    const BoundingFrame& frame() const { return frame_; }

private:
    BoundingFrame frame_;
};

} // namespace qm
