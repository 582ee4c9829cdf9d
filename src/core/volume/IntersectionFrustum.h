/*
 * Holds a camera's view volume as an eye pose, a back axis, four side normals and a far distance,
 * which the tests in Overlap.cpp read through the accessors. setPerspective() takes the lens
 * values and setView() the poses; the overlap tests use only the world-space fields and the far
 * distance.
 */
#pragma once

#include "core/math/Matrix4.h"
#include "core/volume/Intersection.h"

#include <array>

namespace qm {

// A view frustum (the camera looks along -z). It keeps whatever it cannot exclude.
class IntersectionFrustum : public Intersection {
public:
    enum Side { Right = 0, Left = 1, Top = 2, Bottom = 3 };

    // Equals the private fields below as 4-byte floats: 64 + 12 + 48 + 12 + 48 + 48 + 48 + 4 =
    // 284.
    static constexpr int32_t kStreamSize = 284;

    Kind kind() const override { return Frustum; }
    bool intersects(const Intersection& other) const override;
    // The general pose setters do nothing here; a frustum gets its poses through setView().
    void setMatrix(const Pose&) override {}
    void setMatrixAndSize(const Pose&, float) override {}
    void setMatrixAndExtents(const Pose&, const Vector3&) override {}
    Pose matrix() const override { return worldPose_; }
    float radius() const override { return 0.1f; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    // Full field-of-view angles in degrees.
    void setPerspective(float horizontalDegrees, float verticalDegrees, float nearDistance,
                        float farDistance);
    void setView(const Pose& viewPose, const Pose& worldPose);

    const Matrix4& projection() const { return projection_; }
    const Vector3& eye() const { return worldPose_.translation; }
    const Vector3& worldBack() const { return worldBack_; }
    const std::array<Vector3, 4>& worldNormals() const { return worldNormals_; }
    const Pose& viewPose() const { return viewPose_; }
    float farDistance() const { return farDistance_; }

private:
    Matrix4 projection_;
    Vector3 localBack_{0, 0, 1};
    std::array<Vector3, 4> localNormals_{};
    Vector3 worldBack_{0, 0, 1};
    // Indexed by Side and pointing outwards: a positive dot product with an eye-relative point
    // means beyond that plane.
    std::array<Vector3, 4> worldNormals_{};
    Pose worldPose_;
    Pose viewPose_;
    float farDistance_ = 0.0f;
};

} // namespace qm
