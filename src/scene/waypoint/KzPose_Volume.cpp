#include "scene/waypoint/KzPose_Volume.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "scene/data/SceneFloats.h"
#include "scene/waypoint/WaypointTextReader.h"

namespace qm {
namespace {

constexpr uint64_t kPointBytes = 12;

void writePoints(StreamWriter& out, const KzPose_Volume::Points& points)
{
    for (const Vector3& p : points)
        writeVector(out, p);
}

// A volume's points are checked with its record, which is refused alone.
void readPointsUnchecked(KzPose_Volume::Points& points, StreamReader& in)
{
    for (Vector3& p : points)
        p = readVectorUnchecked(in);
}

// Twice the signed area of (a, b, p) over the ground (x, z). Each spoke is tested with the
// same operands from both triangles that share it, so the two agree on which side a point
// lies and no point falls between them.
float orientation(const Vector3& a, const Vector3& b, const Vector3& p)
{
    return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
}

// Inside the triangle of fan points a, b and the centre over the ground: on or between the
// two spokes (centre to a, centre to b) and strictly inside the outline a-b.
bool overTriangle(const Vector3& a, const Vector3& b, const Vector3& centre, const Vector3& point)
{
    const float winding = orientation(centre, a, b);
    if (winding == 0.0f || !std::isfinite(winding))
        return false;
    const float side = winding > 0.0f ? 1.0f : -1.0f;
    return side * orientation(centre, a, point) >= 0.0f && side * orientation(centre, b, point) <= 0.0f &&
           side * orientation(a, b, point) > 0.0f;
}

// The kept height when the triangle qualifies and holds the point, else nothing.
bool heightInTriangle(const Vector3 (&corner)[3], const Vector3& point, float min, float max, float& height)
{
    float best = 100000000.0f;
    bool qualifies = false;
    for (const Vector3& vertex : corner) {
        const float d = point.y - vertex.y;
        if (min < d && d < max) {
            qualifies = true;
            best = std::min(best, d);
        }
    }
    if (!qualifies || !overTriangle(corner[0], corner[1], corner[2], point))
        return false;
    height = best;
    return true;
}

} // namespace

void KzPose_Volume::writeBinaryPart(StreamWriter& out) const
{
    out.u32(uint32_t(points.size()));
    writePoints(out, points);
}

void KzPose_Volume::readBinaryPart(StreamReader& in)
{
    points.clear();
    points.resize(in.count(kPointBytes));
    readPointsUnchecked(points, in);
}

const char* KzPose_Volume::outOfRange() const
{
    if (const char* what = KzPose::outOfRange())
        return what;
    for (const Vector3& p : points)
        if (!withinScene(p))
            return "items";
    return nullptr;
}

bool KzPose_Volume::readPoints(Points& points, StreamReader& in)
{
    points.clear();
    const uint32_t count = in.count(kPointBytes);
    if (in.failed())
        return false;
    points.resize(count);
    for (Vector3& p : points)
        p = readVector(in);
    return in.ok();
}

int32_t KzPose_Volume::readPoints(Points& points, DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    return readPoints(points, in) ? stream.tell() - start : -1;
}

size_t KzPose_Volume::copyPoints(Points& destination, const Points& source)
{
    destination = source;
    return destination.size();
}

void KzPose_Volume::writeTextPart(std::string& out) const
{
    appendFieldsLine(out, "count", [&](StreamWriter& w) { w.u32(uint32_t(points.size())); });
    appendFieldsLine(out, "items", [&](StreamWriter& w) { writePoints(w, points); });
}

int32_t KzPose_Volume::readTextPart(WaypointTextReader& reader)
{
    uint32_t count = 0;
    if (readFieldsLine(reader, "count", 4, [&](StreamReader& in) { count = in.u32(); }) < 0)
        return -1;
    // The items line needs two hex digits per byte: a count beyond the text left is bad.
    const uint64_t digits = uint64_t(count) * kPointBytes * 2;
    if (digits > uint64_t(reader.stream().remaining()))
        return -1;
    points.assign(count, Vector3{});
    int32_t result = readFieldsLine(
        reader, "items", size_t(count * kPointBytes), [&](StreamReader& in) { readPointsUnchecked(points, in); },
        size_t(count) * 48 + WaypointTextReader::kLineValue);
    if (result == 0 && outOfRange())
        result = reader.refuse(name, "items");
    return result == -1 ? -1 : 0;
}

void KzPose_Volume::copyTo(KzPose& other) const
{
    if (auto* target = dynamic_cast<KzPose_Volume*>(&other))
        copyPoints(target->points, points);
}

float KzPose_Volume::heightAbove(const KzPose_Volume& volume, const Vector3& point, float min, float max)
{
    const Points& p = volume.points;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3 corner[3] = {p[i], p[(i + 1) % p.size()], volume.pose.translation};
        float height = 0.0f;
        if (heightInTriangle(corner, point, min, max, height))
            return height;
    }
    return 2.0f * min;
}

} // namespace qm
