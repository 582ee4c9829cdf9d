/*
 * Implements the box-shaped directional light, from its record through its derived geometry to its
 * two mask textures. Pose, radius and distance are the source values; the setters and readTypePart
 * store them and then call update(), which rebuilds the inverse pose, projection, bounds and
 * inverse range. Textures are handled as a pair, and the light counts as allocated only when both
 * loaded.
 */
#include "scene/light/KzLight_DIRECT.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/math/PoseXml.h"
#include "core/xml/XmlNode.h"
#include "platform/gfx/Records.h"
#include "render/texture/TextureHandle.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/LightTextureRecord.h"

namespace qm {

KzLight_DIRECT::KzLight_DIRECT()
    : textures_{std::make_unique<TextureHandle>(), std::make_unique<TextureHandle>()}
{
    update();
}

// The base copy takes the flags too, so the clone of an allocated light is marked allocated and
// needs its own deallocate before deletion.
KzLight_DIRECT::KzLight_DIRECT(const KzLight_DIRECT& other)
    : KzLight(other),
      radius_(other.radius_),
      distance_(other.distance_),
      pose_(other.pose_),
      textures_{std::make_unique<TextureHandle>(*other.textures_[0]),
                std::make_unique<TextureHandle>(*other.textures_[1])},
      inversePose_(other.inversePose_),
      projection_(other.projection_),
      bounds_(other.bounds_)
{
    for (int i = 0; i < 2; ++i)
        cloneTexture(*other.textures_[i], *textures_[i]);
}

KzLight_DIRECT::~KzLight_DIRECT() = default;

std::unique_ptr<KzLight> KzLight_DIRECT::clone() const
{
    return std::make_unique<KzLight_DIRECT>(*this);
}

// The projection maps the light's box to 0..1 on each axis. With radius 5 and distance 20, c is
// 0.1: x from -5 to 5 becomes -0.5 to 0.5 and the translation moves it to 0..1, while z from 0 to
// 20 is divided by 20.
void KzLight_DIRECT::update()
{
    inverseRange_ = 1.0f / distance_;
    invertRigidPose(pose_, inversePose_);
    const float c = 1.0f / (2.0f * radius_);
    projection_.rotation.row[0] = {c, 0, 0};
    projection_.rotation.row[1] = {0, c, 0};
    projection_.rotation.row[2] = {0, 0, 1.0f / distance_};
    projection_.translation = {0.5f, 0.5f, 0};
    Pose box = pose_;
    // The pose sits on the box's near face, so the centre lies half the distance along z: 10 for a
    // distance of 20, with half extents 5, 5, 10 for radius 5.
    box.translation = pose_.translation + pose_.rotation.row[2] * (distance_ * 0.5f);
    bounds_.setMatrixAndExtents(box, {radius_, radius_, distance_ * 0.5f});
}

void KzLight_DIRECT::setPose(const Pose& pose)
{
    pose_ = pose;
    update();
}

void KzLight_DIRECT::setSize(float value)
{
    radius_ = value;
    update();
}

void KzLight_DIRECT::setDepth(float value)
{
    distance_ = value;
    update();
}

void KzLight_DIRECT::fillDeviceLight(gfx::Light& out) const
{
    out.type = gfx::LightType::Directional;
    fillCommon(out, distance_);
}

bool KzLight_DIRECT::reallocateTextures()
{
    bool all = true;
    for (auto& texture : textures_)
        if (texture->used())
            all = texture->allocateDefault(0, false) && all;
    return all;
}

void KzLight_DIRECT::releaseTextures()
{
    for (auto& texture : textures_)
        texture->release(false);
}

bool KzLight_DIRECT::allocate()
{
    if (!mayAllocate())
        return false;
    // Both results are taken before they are combined, so the second mask is tried even when the
    // first fails.
    const bool first = textures_[0]->allocateDefault(0, false);
    const bool second = textures_[1]->allocateDefault(0, false);
    return finishAllocate(first && second, true);
}

void KzLight_DIRECT::writeTypePart(StreamWriter& out) const
{
    writeLightTexture(out, *textures_[0]);
    writeLightTexture(out, *textures_[1]);
    out.f32(radius_).f32(distance_);
    writePose(out, pose_);
}

// Must match writeTypePart: two masks, radius, distance, pose. The floats are unchecked here;
// readBinary judges them once the record is whole.
void KzLight_DIRECT::readTypePart(StreamReader& in)
{
    readLightTexture(in, *textures_[0]);
    readLightTexture(in, *textures_[1]);
    radius_ = in.f32Unchecked();
    distance_ = in.f32Unchecked();
    pose_ = readPoseUnchecked(in);
    update();
}

void KzLight_DIRECT::writeXml(XmlNode& parent) const
{
    XmlNode& data = writeCommonXml(parent).addChild("data");
    data.setAttribute("radius", "%f", double(radius_));
    data.setAttribute("distance", "%f", double(distance_));
    writePoseRowsXml(data.addChild("pose"), pose_);
}

} // namespace qm
