// The light's save-game record.
#include "scene/Light.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/volume/Intersection.h"
#include "scene/LightSet.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"

namespace qm {

namespace {

constexpr uint16_t kNameMax = 127;

// The volume a light of these flags keeps: a box for a direct light, else a sphere.
bool fitsType(const Intersection* volume, uint32_t flags)
{
    if (!volume)
        return true;
    const auto wanted = (flags & Light::kDirectLight) ? Intersection::Box : Intersection::Sphere;
    return volume->kind() == wanted;
}

} // namespace

int32_t Light::writeState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(flags_);
    out.shortLengthString(name_, kNameMax);
    writeVector(out, scale_);
    writePose(out, worldPose_);
    writePose(out, lightMatrix_);
    out.f32(diffuseScale).f32(specularScale).f32(inverseRange_);
    if (!out.ok())
        return out.result();
    if (const int32_t r = writeIntersection(stream, bounds_.get()); r < 0)
        return r;
    writeName8(out, lightset_ ? lightset_->name : std::string());
    return out.ok() ? stream.tell() - start : out.result();
}

int32_t Light::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t flags = in.u32();
    std::string name = in.shortLengthString(kNameMax);
    const Vector3 scale = readVector(in);
    const Pose worldPose = readPose(in);
    const Pose lightMatrix = readPose(in);
    const float diffuse = in.f32();
    const float specular = in.f32();
    const float inverseRange = in.f32();
    if (in.failed())
        return -1;
    std::unique_ptr<Intersection> bounds;
    if (readIntersection(stream, bounds) < 0)
        return -1;
    const std::string set = readName8(in);
    if (in.failed())
        return -1;

    // A loaded light is not in its resource's list until it is pushed again.
    flags_ = flags & ~kPushed;
    setResourcePushed(false);
    name_ = std::move(name);
    scale_ = scale;
    worldPose_ = worldPose;
    lightMatrix_ = lightMatrix;
    diffuseScale = diffuse;
    specularScale = specular;
    inverseRange_ = inverseRange;
    bounds_ = std::move(bounds);
    if (!fitsType(bounds_.get(), flags_)) {
        // A volume of the wrong kind is made again from the data at the next refresh.
        bounds_.reset();
        flags_ |= kRefresh;
    }
    if (!set.empty()) {
        LightSetLibrary* library = scene_ ? scene_->lightSetLibrary() : nullptr;
        lightset_ = library ? library->request(set.c_str()) : nullptr;
    }
    return stream.tell() - start;
}

} // namespace qm
