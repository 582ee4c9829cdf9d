/*
 * Holds a point light's pose and radius beside the sphere, inverse pose and inverse range that
 * update() computes from them. Callers see the range through size() and depth(), and the stored
 * radius only through radius().
 */
#pragma once

#include <memory>

#include "core/volume/IntersectionSphere.h"
#include "scene/light/KzLight.h"

namespace qm {

// A point light with a radius, bounded by a sphere. On the fixed pipeline its range is
// twice its radius.
class KzLight_POINT final : public KzLight {
public:
    KzLight_POINT();
    KzLight_POINT(const KzLight_POINT& other);
    ~KzLight_POINT() override;

    void fillDeviceLight(gfx::Light& out) const override;
    std::unique_ptr<KzLight> clone() const override;
    uint32_t type() const override { return TYPE_POINT; }
    void writeXml(XmlNode& parent) const override;
    Vector3 position() const override { return pose_.translation; }
    // A point light has no direction of its own, so this is a fixed straight down, whatever the
    // pose.
    Vector3 direction() const override { return {0, -1, 0}; }
    bool reallocateTextures() override;
    void releaseTextures() override;
    TextureHandle& texture(int32_t) override { return *texture_; }
    const Pose& inversePose() const override { return inversePose_; }
    const Pose& projection() const override { return inversePose_; }
    const Pose& pose() const override { return pose_; }
    void setPose(const Pose& pose) override;
    bool allocate() override;
    const Intersection& bounds() const override { return bounds_; }
    // Returns the range, whereas setSize takes the radius: at details level 0, setSize(5) makes
    // this 10.
    float size() const override { return range(); }
    void setSize(float value) override;
    float depth() const override { return range(); }
    void writeTypePart(StreamWriter& out) const override;
    void readTypePart(StreamReader& in) override;

    float radius() const { return radius_; }
    float range() const;

private:
    void update();

    Pose pose_;
    float radius_ = 0.0f;
    // Created in both constructors, hence dereferenced without a null check.
    std::unique_ptr<TextureHandle> texture_;
    Pose inversePose_;
    IntersectionSphere bounds_;
};

} // namespace qm
