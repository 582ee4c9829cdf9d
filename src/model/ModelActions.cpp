#include "model/ModelActions.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelSettings.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Barycentric coordinates of p in the triangle (a, b, c); strictly inside when u, v > 0, u + v < 1.
bool strictlyInside(const Vector3& a, const Vector3& b, const Vector3& c, float px, float py)
{
    const float v0x = c.x - a.x, v0y = c.y - a.y;
    const float v1x = b.x - a.x, v1y = b.y - a.y;
    const float v2x = px - a.x, v2y = py - a.y;
    const float d00 = v0x * v0x + v0y * v0y, d01 = v0x * v1x + v0y * v1y, d02 = v0x * v2x + v0y * v2y;
    const float d11 = v1x * v1x + v1y * v1y, d12 = v1x * v2x + v1y * v2y;
    const float denom = d00 * d11 - d01 * d01;
    if (denom == 0.0f)
        return false;
    const float u = (d11 * d02 - d01 * d12) / denom;
    const float v = (d00 * d12 - d01 * d02) / denom;
    return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

} // namespace

ModelActions::ModelActions(Model& owner) : owner_(owner)
{
    const ModelObjectSettings& s = modelObjectSettings();
    maxRange3d = s.maxRange3d;
    minRange3d = s.minRange3d;
    minRange2d = s.minRange2d;
    maxRange2d = s.maxRange2d;
    minSize2d = s.minSize2d;
}

bool ModelActions::is2dMode(int32_t mode)
{
    return mode == 3 || (mode >= 7 && mode <= 10);
}

int32_t ModelActions::find(const char* name) const
{
    for (size_t i = 0; name && i < zones.size(); ++i)
        if (zones[i].name == name)
            return int32_t(i);
    return -1;
}

void ModelActions::rebuild(int32_t zone)
{
    KzModelDefault* data = owner_.meshData();
    if (!data || zone < 0 || size_t(zone) >= data->actionZones.size() || size_t(zone) >= zones.size())
        return;
    const KzActionZone& record = data->actionZones[size_t(zone)];
    ActionZone& z = zones[size_t(zone)];
    Pose frame = record.action2parent;
    if (!record.bone.empty()) {
        const int32_t index = owner_.boneIndex(record.bone.c_str());
        if (index >= 0)
            multiplyPoses(frame, owner_.skeleton().bones()[size_t(index)].matrix);
    }
    multiplyPoses(frame, owner_.scaledPose());
    z.point = record.spot2action;
    transformPoint(z.point, frame);
    z.box.setMatrixAndExtents(frame, record.size);
    z.name = record.name;
}

bool ModelActions::update()
{
    ModelHost& host = owner_.host();
    const bool twoD = is2dMode(host.cameraMode());
    KzModelDefault* data = owner_.meshData();
    if (!data)
        return true;
    zones.resize(data->actionZones.size());
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i].name = data->actionZones[i].name;
    if (zones.empty())
        return true;
    ModelCamera* camera = host.camera(owner_);
    if (!camera)
        return Log::error("Object [%s] action update require scene camera", owner_.displayName());
    std::vector<Vector3>& points = points_;
    for (int32_t i = 0; i < int32_t(zones.size()); ++i) {
        if (!(zones[size_t(i)].flags & ActionZone::kEnabled))
            continue;
        rebuild(i);
        if (!outline(i, points))
            continue;
        const ActionZone& z = zones[size_t(i)];
        if (twoD) {
            float x = 0.0f, y = 0.0f;
            if (!host.cursor(x, y) || !containsPoint(points, x, y))
                continue;
        } else {
            const float g = maxRange3d != 0.0f ? maxRange3d : camera->actionRange();
            const Vector3 d = z.box.box().center - camera->position();
            const float r = z.box.radius();
            if (g * g + r * r < dot(d, d))
                continue;
            if (maxRange3d != 0.0f)
                camera->setViewVolume(maxRange3d, camera->viewVolumeParameter());
        }
        camera->testActionPoint(owner_, i);
        if (!twoD && maxRange3d != 0.0f)
            camera->updateViewVolume();
    }
    return true;
}

bool ModelActions::outline(int32_t zone, std::vector<Vector3>& points)
{
    points.clear();
    ModelHost& host = owner_.host();
    ModelCamera* camera = host.camera(owner_);
    if (zone < 0 || size_t(zone) >= zones.size() || !camera ||
        (owner_.flags() & (Model::kVisible | Model::kDrawn)) != (Model::kVisible | Model::kDrawn))
        return false;
    const ActionZone& z = zones[size_t(zone)];
    const Vector3 eye = camera->position();
    const Vector3 dir = camera->direction();
    const float d = dot(z.point - eye, dir);
    if (d > 0.0f)
        return false;
    const float depth = -d;
    if ((maxRange2d > 0.0f && depth > maxRange2d) || (minRange2d > 0.0f && depth < minRange2d))
        return false;
    const Vector3 toPoint = z.point - eye;
    const float distance = std::sqrt(dot(toPoint, toPoint));
    float hit = 0.0f;
    if (distance > 0.0f && host.raycastClosest(owner_, eye, toPoint * (1.0f / distance), distance, hit) &&
        hit < distance - 0.5f)
        return false;
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    for (const Vector3& corner : z.box.box().corners) {
        if (dot(corner - eye, dir) > 0.0f)
            continue;
        const Vector3 p = camera->projectToScreen(corner);
        points.push_back(p);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (maxX < 0.0f || minX > kScreenWidth || maxY < 0.0f || minY > kScreenHeight) {
        points.clear();
        return false;
    }
    dropInteriorPoints(points);
    return points.size() > 2;
}

void ModelActions::dropInteriorPoints(std::vector<Vector3>& outline)
{
    for (size_t i = 0; i < outline.size();) {
        bool inside = false;
        const size_t n = outline.size();
        for (size_t a = 0; a < n && !inside; ++a)
            for (size_t b = a + 1; b < n && !inside; ++b)
                for (size_t c = b + 1; c < n && !inside; ++c)
                    if (a != i && b != i && c != i)
                        inside = strictlyInside(outline[a], outline[b], outline[c], outline[i].x, outline[i].y);
        if (inside) {
            outline[i] = outline.back();
            outline.pop_back();
        } else {
            ++i;
        }
    }
}

bool ModelActions::containsPoint(const std::vector<Vector3>& outline, float x, float y)
{
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k)
                if (strictlyInside(outline[i], outline[j], outline[k], x, y))
                    return true;
    return false;
}

Vector3 ModelActions::screenPosition(int32_t zone)
{
    if (zone < 0 || size_t(zone) >= zones.size())
        return {};
    const Vector3& p = zones[size_t(zone)].point;
    ModelCamera* camera = owner_.host().camera(owner_);
    if (!camera)
        return {p.x, p.y, 0.0f};
    return camera->projectToScreen(p);
}

bool ModelActions::valid(int32_t zone)
{
    if (zones.empty() || zone < 0 || size_t(zone) >= zones.size() ||
        !(zones[size_t(zone)].flags & ActionZone::kEnabled))
        return false;
    std::vector<Vector3> points;
    return outline(zone, points);
}

int32_t ModelActions::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(zones.size()));
    for (const ActionZone& z : zones)
        out.u32(z.flags);
    out.f32(maxRange3d).f32(minRange3d).f32(maxRange2d).f32(minRange2d).f32(minSize2d);
    return out.result();
}

int32_t ModelActions::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t count = in.count(4);
    std::vector<uint32_t> flags(count);
    for (uint32_t& f : flags)
        f = in.u32();
    const float ranges[5] = {in.f32(), in.f32(), in.f32(), in.f32(), in.f32()};
    if (in.failed())
        return -1;
    zones.resize(count);
    for (size_t i = 0; i < count; ++i)
        zones[i].flags = flags[i];
    maxRange3d = ranges[0];
    minRange3d = ranges[1];
    maxRange2d = ranges[2];
    minRange2d = ranges[3];
    minSize2d = ranges[4];
    return stream.tell() - start;
}

} // namespace qm
