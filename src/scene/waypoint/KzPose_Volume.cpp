#include "scene/waypoint/KzPose_Volume.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "scene/data/SceneFloats.h"
#include "scene/waypoint/WaypointTextReader.h"

namespace qm {
namespace {

constexpr uint64_t kPointBytes = 12;
// How far past a spoke a point may lie in barycentric terms and still count for the
// triangle: rounding must not open a seam between two triangles of the fan.
constexpr float kSpokeTolerance = 1e-5f;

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

Vector3 flat(Vector3 v)
{
    v.y = 0.0f;
    return v;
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
    if (!qualifies)
        return false;
    const Vector3 a = flat(corner[0]);
    const Vector3 e0 = flat(corner[2]) - a;
    const Vector3 e1 = flat(corner[1]) - a;
    const Vector3 w = flat(point) - a;
    const float d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1);
    const float d02 = dot(w, e0), d12 = dot(w, e1);
    const float k = 1.0f / (d00 * d11 - d01 * d01);
    const float u = (d11 * d02 - d01 * d12) * k;
    const float v = (d00 * d12 - d01 * d02) * k;
    // v = 0 and u + v = 1 are the spokes to the pose's position, shared with the next
    // triangles: a point on one, or at the position itself, is inside. u = 0 is the outline.
    if (u > 0.0f && v >= -kSpokeTolerance && u + v <= 1.0f + kSpokeTolerance) {
        height = best;
        return true;
    }
    return false;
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
