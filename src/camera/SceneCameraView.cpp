// What the camera answers about points and volumes: projections, distance and view tests,
// action points under the cursor and the mirror view.
#include "camera/SceneCamera.h"

#include "camera/CameraContext.h"
#include "core/volume/Intersection.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"

#include <cmath>

namespace qm {

namespace {

constexpr float kScreenCentreX = 512.0f;
constexpr float kScreenCentreY = 384.0f;
constexpr float kActionPointRadius = 0.05f;
constexpr uint32_t kActionRayGroups = 153;
constexpr float kHiddenMargin = 0.5f;
constexpr int kActionZoneShift = 24;

uint32_t packAction(const Model& model, int32_t zone)
{
    return makeObjectHandle(&model) | (uint32_t(zone) << kActionZoneShift);
}

} // namespace

Vector3 SceneCamera::toView(const Vector3& point) const
{
    Vector3 v = point;
    transformPoint(v, viewPose_);
    return v;
}

bool SceneCamera::isWithinDistance(const Intersection& volume) const
{
    Vector3 centre;
    if (volume.kind() == Intersection::Box)
        centre = static_cast<const IntersectionOBBox&>(volume).box().center;
    else if (volume.kind() == Intersection::Sphere)
        centre = volume.matrix().translation;
    else
        return true;
    return length(centre - pose_.translation) - volume.radius() < context_->nearObjectDistance();
}

bool SceneCamera::inViewVolume(const Intersection& volume) const
{
    return frustum_.intersects(volume);
}

// A point in or behind the camera plane has no place on the screen: it lands far off it.
Vector3 SceneCamera::projectToScreen(const Vector3& point) const
{
    const Vector3 v = toView(point);
    if (v.z >= 0.0f) {
        const float w = v.z > 0.0f ? 1.0f / v.z : 1.0f;
        return {(-v.x * w * xScale_ + 1.0f) * kScreenCentreX + kBehind,
                (v.y * w * yScale_ + 1.0f) * kScreenCentreY + kBehind, -v.z};
    }
    const float w = 1.0f / v.z;
    return {(-v.x * w * xScale_ + 1.0f) * kScreenCentreX, (v.y * w * yScale_ + 1.0f) * kScreenCentreY, -v.z};
}

void SceneCamera::screenToRay(float x, float y, Vector3& origin, Vector3& direction) const
{
    const float a = (x / kScreenCentreX - 1.0f) / xScale_;
    const float b = (1.0f - y / kScreenCentreY) / yScale_;
    const Vector3 d = pose_.rotation.row[0] * a + pose_.rotation.row[1] * b - pose_.rotation.row[2];
    direction = normalize(d);
    origin = pose_.translation;
}

bool SceneCamera::actionPointOffset(int32_t zone, float out[4], Model& model, bool useCursor) const
{
    const auto& zones = model.actions().zones;
    if (zone < 0 || size_t(zone) >= zones.size())
        return false;
    const Vector3 point = zones[size_t(zone)].point;
    const Vector3 d = point - pose_.translation;
    out[0] = d.x;
    out[1] = d.y;
    out[2] = d.z;
    float cx = kScreenCentreX;
    float cy = kScreenCentreY;
    if (useCursor && !context_->cursor(cx, cy)) {
        cx = kScreenCentreX;
        cy = kScreenCentreY;
    }
    const Vector3 p = projectToScreen(point);
    out[3] = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
    return true;
}

// An action id names a model by handle and a zone in its high byte; the slot may have been
// reused by another object since, so the kind and the zone are checked again.
Model* SceneCamera::resolveAction(uint32_t action, int32_t& zone) const
{
    if (!action)
        return nullptr;
    auto* model = dynamic_cast<Model*>(resolveObjectHandle(action & kObjectHandleIdMask));
    zone = int32_t(action >> kActionZoneShift);
    if (!model || size_t(zone) >= model->actions().zones.size())
        return nullptr;
    return model;
}

void SceneCamera::testActionPoint(Model& model, int32_t zone)
{
    const auto& zones = model.actions().zones;
    if (zone < 0 || zone > 255 || size_t(zone) >= zones.size())
        return;
    const bool useCursor = cursorTests();
    const Vector3 point = zones[size_t(zone)].point;
    if (!useCursor) {
        IntersectionSphere sphere;
        Pose at;
        at.translation = point;
        sphere.setMatrixAndSize(at, kActionPointRadius);
        if (!frustum_.intersects(sphere))
            return;
    }
    float offset[4];
    actionPointOffset(zone, offset, model, useCursor);
    const Vector3 d{offset[0], offset[1], offset[2]};
    const float distance = length(d);
    float hit = distance;
    if (distance > 0.0f &&
        context_->raycastClosest(pose_.translation, d * (1.0f / distance), distance, kActionRayGroups, hit) &&
        distance - hit > kHiddenMargin)
        return;
    int32_t chosenZone = -1;
    if (Model* chosen = resolveAction(actionCandidate_ ? actionCandidate_ : actionOver_, chosenZone)) {
        float chosenOffset[4];
        if (actionPointOffset(chosenZone, chosenOffset, *chosen, useCursor) && chosenOffset[3] < offset[3])
            return;
    }
    actionCandidate_ = packAction(model, zone);
}

void SceneCamera::buildFrustumPlanes(const Vector3& point, const Vector3& normal, Pose& saved, double time)
{
    saved = pose_;
    const Vector3 x = pose_.rotation.row[0];
    const Vector3 zOld = pose_.rotation.row[2];
    const Vector3 z{zOld.x, -zOld.y, zOld.z};
    const Vector3 y = normalize(cross(z, x));
    pose_.rotation = Matrix3{{normalize(cross(y, z)), y, z}};
    pose_.translation.y = 2.0f * point.y - pose_.translation.y;
    derivePose();
    updateProjection(time);
    // The plane into clip space: a point p maps to c = p M, so the plane P (p . P = 0)
    // becomes M^-1 P, the plane row times the inverse of the transposed view-projection.
    const float plane[4] = {normal.x, normal.y, normal.z, -dot(normal, point)};
    Matrix4 inverse;
    if (!invertMatrix4(viewProjection_, inverse))
        return;
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = plane[0] * inverse.m[j][0] + plane[1] * inverse.m[j][1] + plane[2] * inverse.m[j][2] +
                  plane[3] * inverse.m[j][3];
    context_->setClipPlane(clip);
}

void SceneCamera::endMirrorView(const Pose& saved, double time)
{
    pose_ = saved;
    derivePose();
    updateProjection(time);
    context_->setClipPlane(nullptr);
}

} // namespace qm
