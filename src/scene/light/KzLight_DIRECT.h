/*
 * Holds a directional light's pose, radius and distance together with the values computed from
 * them. The accessors return those cached results without recomputing, so they are right only
 * after update() has followed the last change.
 */
#pragma once

#include <memory>

#include "core/volume/IntersectionOBBox.h"
#include "scene/light/KzLight.h"

namespace qm {

// A directional light shining along its pose's z axis through a box of half width
// `radius` and depth `distance`, with two mask textures projected onto it.
class KzLight_DIRECT final : public KzLight {
public:
    KzLight_DIRECT();
    KzLight_DIRECT(const KzLight_DIRECT& other);
    // Defined in the source file, where TextureHandle is a complete type; the unique_ptr members
    // need that to delete their handles.
    ~KzLight_DIRECT() override;

    void fillDeviceLight(gfx::Light& out) const override;
    std::unique_ptr<KzLight> clone() const override;
    uint32_t type() const override { return TYPE_DIRECT; }
    void writeXml(XmlNode& parent) const override;
    Vector3 position() const override { return pose_.translation; }
    Vector3 direction() const override { return pose_.rotation.row[2]; }
    bool reallocateTextures() override;
    void releaseTextures() override;
    // Index 1 gives the second mask and any other value, negative ones included, the first, so no
    // index runs outside the array.
    TextureHandle& texture(int32_t index) override { return *textures_[index == 1 ? 1 : 0]; }
    const Pose& inversePose() const override { return inversePose_; }
    const Pose& projection() const override { return projection_; }
    const Pose& pose() const override { return pose_; }
    void setPose(const Pose& pose) override;
    bool allocate() override;
    const Intersection& bounds() const override { return bounds_; }
    float size() const override { return radius_; }
    void setSize(float value) override;
    float depth() const override { return distance_; }
    void setDepth(float value) override;
    void writeTypePart(StreamWriter& out) const override;
    void readTypePart(StreamReader& in) override;

    float radius() const { return radius_; }
    float distance() const { return distance_; }

private:
    // Has to run after each change to radius_, distance_ or pose_.
    void update();

    float radius_ = 0.0f;
    float distance_ = 0.0f;
    Pose pose_;
    // Filled by both constructors, so the methods dereference them without a null check.
    std::unique_ptr<TextureHandle> textures_[2];
    Pose inversePose_;
    Pose projection_;
    IntersectionOBBox bounds_;
};

} // namespace qm
