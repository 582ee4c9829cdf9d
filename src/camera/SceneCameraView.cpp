#include "camera/SceneCamera.h"

#include "core/volume/Intersection.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"

#include <cmath>
#include <numbers>

namespace qm {

Vector3 SceneCamera::toCamera(const Vector3& point) const
{
    const Vector3 d = point - pose_.translation;
    return {dot(d, pose_.rotation.row[0]), dot(d, pose_.rotation.row[1]), -dot(d, pose_.rotation.row[2])};
}

float SceneCamera::xScale() const
{
    return 1.0f / std::tan(fieldOfView_ * std::numbers::pi_v<float> / 360.0f);
}

bool SceneCamera::isWithinDistance(const Intersection& volume) const
{
    return length(volume.matrix().translation - pose_.translation) - volume.radius() < nearObjectDistance_;
}

// A sphere test against the view pyramid: conservative at the corners.
bool SceneCamera::inViewVolume(const Intersection& volume) const
{
    const Vector3 c = toCamera(volume.matrix().translation);
    const float r = volume.radius();
    if (c.z + r < 0.0f || c.z - r > viewRange_)
        return false;
    const float tanX = 1.0f / xScale();
    const float tanY = 1.0f / yScale();
    const float slackX = r * std::sqrt(1.0f + tanX * tanX);
    const float slackY = r * std::sqrt(1.0f + tanY * tanY);
    return std::fabs(c.x) <= c.z * tanX + slackX && std::fabs(c.y) <= c.z * tanY + slackY;
}

Vector3 SceneCamera::projectToScreen(const Vector3& point) const
{
    const Vector3 c = toCamera(point);
    const float depth = std::fabs(c.z) > 1e-6f ? std::fabs(c.z) : 1e-6f;
    const float ndcX = c.x * xScale() / depth;
    const float ndcY = -c.y * yScale() / depth;
    Vector3 out{(ndcX + 1.0f) * 512.0f, (ndcY + 1.0f) * 384.0f, c.z};
    if (c.z <= 0.0f) {
        out.x += kBehind;
        out.y += kBehind;
    }
    return out;
}

void SceneCamera::screenToRay(float x, float y, Vector3& origin, Vector3& direction) const
{
    const float cx = (x / 512.0f - 1.0f) / xScale();
    const float cy = -(y / 384.0f - 1.0f) / yScale();
    Vector3 d = pose_.rotation.row[0] * cx + pose_.rotation.row[1] * cy - pose_.rotation.row[2];
    direction = d * (1.0f / length(d));
    origin = pose_.translation;
}

void SceneCamera::setViewVolume(float range, float parameter)
{
    viewRange_ = range;
    viewParameter_ = parameter;
}

void SceneCamera::updateViewVolume()
{
    viewRange_ = storedRange_;
}

void SceneCamera::clearActionCandidate()
{
    actionModel_ = 0;
    actionZone_ = -1;
}

void SceneCamera::testActionPoint(Model& model, int32_t zone)
{
    if (zone < 0 || size_t(zone) >= model.actions().zones.size())
        return;
    const Vector3 p = projectToScreen(model.actions().zones[size_t(zone)].point);
    if (p.z <= 0.0f || p.x < 0.0f || p.x > 1024.0f || p.y < 0.0f || p.y > 768.0f)
        return;
    const float dx = p.x - 512.0f;
    const float dy = p.y - 384.0f;
    const float distance = dx * dx + dy * dy;
    if (resolveObjectHandle(actionModel_) && actionDistance_ <= distance)
        return;
    actionModel_ = makeObjectHandle(&model);
    actionZone_ = zone;
    actionDistance_ = distance;
}

} // namespace qm
