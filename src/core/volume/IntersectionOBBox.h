#pragma once

#include "core/volume/BoundingFrame.h"
#include "core/volume/Intersection.h"
#include "core/volume/OrientedBox.h"

namespace qm {

// An oriented box with its bounding sphere, tested first.
class IntersectionOBBox : public Intersection {
public:
    static constexpr int32_t kStreamSize = 112;

    Kind kind() const override { return Box; }
    bool intersects(const Intersection& other) const override;
    // Rescales the current half extents by the new pose's axis lengths.
    void setMatrix(const Pose& pose) override;
    // Note: the bounding radius is longest axis * size, not the corner distance.
    void setMatrixAndSize(const Pose& pose, float size) override;
    void setMatrixAndExtents(const Pose& pose, const Vector3& extents) override;
    Pose matrix() const override { return box_.pose(); }
    float radius() const override { return bound_.radius; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    const OrientedBox& box() const { return box_; }
    const BoundingFrame& boundingFrame() const { return bound_; }

private:
    OrientedBox box_;
    BoundingFrame bound_;
};

} // namespace qm
