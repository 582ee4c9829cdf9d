/*
 * Implements the spherical point light with its single mask texture. The setters and readTypePart
 * store pose or radius and then call update(), which takes the effective range from range() and
 * derives the bounding sphere, inverse range and inverse pose from it and the pose. The allocated
 * bit is left to the base class helpers.
 */
#include "scene/light/KzLight_POINT.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/xml/XmlNode.h"
#include "core/math/PoseXml.h"
#include "platform/gfx/Records.h"
#include "render/texture/TextureHandle.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/LightTextureRecord.h"

namespace qm {

KzLight_POINT::KzLight_POINT() : texture_(std::make_unique<TextureHandle>())
{
    update();
}

// The clone gets its own handle object, while the copied flags carry over the allocated bit, so it
// must be deallocated separately.
KzLight_POINT::KzLight_POINT(const KzLight_POINT& other)
    : KzLight(other),
      pose_(other.pose_),
      radius_(other.radius_),
      texture_(std::make_unique<TextureHandle>(*other.texture_)),
      inversePose_(other.inversePose_),
      bounds_(other.bounds_)
{
    cloneTexture(*other.texture_, *texture_);
}

KzLight_POINT::~KzLight_POINT() = default;

std::unique_ptr<KzLight> KzLight_POINT::clone() const
{
    return std::make_unique<KzLight_POINT>(*this);
}

// Radius 5 gives a range of 10 at details level 0 and 5 at level 2.
float KzLight_POINT::range() const
{
    return detailsLevel() > 0 ? radius_ : radius_ * 2.0f;
}

void KzLight_POINT::update()
{
    const float r = range();
    inverseRange_ = 1.0f / r;
    bounds_.setMatrixAndSize(pose_, r);
    invertRigidPose(pose_, inversePose_);
}

void KzLight_POINT::setPose(const Pose& pose)
{
    pose_ = pose;
    update();
}

void KzLight_POINT::setSize(float value)
{
    radius_ = value;
    update();
}

void KzLight_POINT::fillDeviceLight(gfx::Light& out) const
{
    out.type = gfx::LightType::Point;
    fillCommon(out, radius_);
}

bool KzLight_POINT::reallocateTextures()
{
    // A texture not in use counts as success, since there is nothing to load again.
    return !texture_->used() || texture_->allocateDefault(0, false);
}

void KzLight_POINT::releaseTextures()
{
    texture_->release(false);
}

bool KzLight_POINT::allocate()
{
    // When the light is already allocated, && stops before the texture is touched.
    return mayAllocate() && finishAllocate(texture_->allocateDefault(0, false), false);
}

void KzLight_POINT::writeTypePart(StreamWriter& out) const
{
    writeLightTexture(out, *texture_);
    writePose(out, pose_);
    out.f32(radius_);
}

// The order is mask, pose, radius, unlike the direct light, whose pose comes last.
void KzLight_POINT::readTypePart(StreamReader& in)
{
    readLightTexture(in, *texture_);
    pose_ = readPoseUnchecked(in);
    radius_ = in.f32Unchecked();
    update();
}

void KzLight_POINT::writeXml(XmlNode& parent) const
{
    XmlNode& data = writeCommonXml(parent).addChild("data");
    data.setAttribute("radius", "%f", double(radius_));
    // Depends on the details level: radius 5 loaded at level 0 exports 0.1, at level 2 it exports
    // 0.2.
    data.setAttribute("attenuation", "%f", double(inverseRange_));
    writeVectorXml("position", data, pose_.translation);
}

} // namespace qm
