#include "camera/SceneCamera.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/Scene.h"

#include <numbers>

namespace qm {

namespace {

constexpr uint16_t kNameLimit = 127;
constexpr float kEyeRadius = 0.2f;
constexpr float kNearDistance = 0.1f;
constexpr float kFarDistance = 10000.0f;
constexpr float kAspect = 0.75f; // the 1024-by-768 virtual screen

} // namespace

SceneCamera::SceneCamera(Scene& scene, const char* name)
    : scene_(scene), name_(name ? name : ""), visibility_(*this, scene.visibility())
{
    refreshVolumes();
}

bool SceneCamera::reset(float fieldOfView)
{
    pose_ = Pose{};
    fieldOfView_ = fieldOfView < 0.0f ? kDefaultFieldOfView : fieldOfView;
    refreshVolumes();
    visibility_.resize();
    return true;
}

int32_t SceneCamera::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.shortLengthString(name_, kNameLimit);
    writePose(writer, pose_);
    writer.f32(fieldOfView_);
    if (!writer.ok())
        return writer.result();
    const int32_t lists = visibility_.write(stream);
    return lists < 0 ? lists : writer.result() + lists;
}

int32_t SceneCamera::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    std::string name = reader.shortLengthString(kNameLimit);
    const Pose pose = readPose(reader);
    const float fieldOfView = reader.f32();
    if (!reader.ok() || visibility_.read(stream) < 0)
        return -1;
    name_ = std::move(name);
    pose_ = pose;
    fieldOfView_ = fieldOfView;
    refreshVolumes();
    return stream.tell() - start;
}

void SceneCamera::setPose(const Pose& pose)
{
    pose_ = pose;
    refreshVolumes();
}

void SceneCamera::update(const FrameTimeStep&)
{
    refreshVolumes();
    updateVisibility();
}

void SceneCamera::endCommandBlend()
{
    visibility_.release();
}

// The frame's walk: the areas around the eye, the portals seen from each, then what every
// registered object shows.
void SceneCamera::updateVisibility()
{
    visibility_.resetLists();
    if (visibility_.updateAreas())
        for (int32_t area : std::vector<int32_t>(visibility_.currentAreas()))
            visibility_.walkFromArea(area);
    visibility_.applyObjectVisibility();
}

void SceneCamera::refreshVolumes()
{
    eyeVolume_.setMatrixAndSize(pose_, kEyeRadius);
    const float horizontal = fieldOfView_ * 180.0f / std::numbers::pi_v<float>;
    frustum_.setPerspective(horizontal, horizontal * kAspect, kNearDistance, kFarDistance);
    Pose view;
    invertRigidPose(pose_, view);
    frustum_.setView(view, pose_);
}

} // namespace qm
