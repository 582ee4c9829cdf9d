#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "scene/waypoint/KzPose_Volume.h"

namespace qm {
namespace {

// The height over the fan as barycentric coordinates with strict bounds give it: a point on
// a spoke or at the centre belongs to no triangle, and rounding opens seams along thin ones.
float literalHeightAbove(const KzPose_Volume& volume, const Vector3& point, float min, float max)
{
    const auto& p = volume.points;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3 corner[3] = {p[i], p[(i + 1) % p.size()], volume.pose.translation};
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
            continue;
        const auto flat = [](Vector3 v) { return Vector3{v.x, 0.0f, v.z}; };
        const Vector3 a = flat(corner[0]);
        const Vector3 e0 = flat(corner[2]) - a, e1 = flat(corner[1]) - a, w = flat(point) - a;
        const float d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1), d02 = dot(w, e0), d12 = dot(w, e1);
        const float k = 1.0f / (d00 * d11 - d01 * d01);
        const float u = (d11 * d02 - d01 * d12) * k;
        const float v = (d00 * d12 - d01 * d02) * k;
        if (u > 0.0f && v > 0.0f && u + v < 1.0f)
            return best;
    }
    return 2.0f * min;
}

// Distance over the ground from the point to the segment from a to b.
float groundDistance(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

KzPose_Volume fan(const Vector3& centre, std::vector<Vector3> points)
{
    KzPose_Volume volume;
    volume.pose.translation = centre;
    volume.points = std::move(points);
    return volume;
}

// A camera walked along a spoke of thin triangles, from the centre to the outline, never
// leaves the zone: each spoke is tested alike from both its triangles.
TEST(VolumeHeightTest, AWalkAlongASpokeOfAThinFanStaysInside)
{
    const struct {
        Vector3 centre;
        std::vector<Vector3> points;
        size_t spoke;
    } fans[] = {
        // The sound zone of the report.
        {{-0.3247f, 0, 0.0180f}, {{2.7001f, 0, -8.9407f}, {1.8157f, 0, -5.7173f}, {1.3651f, 0, -4.2335f}}, 1},
        // Slivers a hair wide on either side of the spoke, both windings.
        {{0, 0, 0}, {{10, 0, 0.001f}, {10, 0, 0}, {10, 0, -0.001f}}, 1},
        {{0, 0, 0}, {{10, 0, -0.001f}, {10, 0, 0}, {10, 0, 0.001f}}, 1},
        {{0, 0, 0}, {{10, 0, 0.001f}, {10, 0, 0}, {10, 0, -0.001f}, {-10, 0, -10}, {-10, 0, 10}}, 1},
    };
    for (const auto& f : fans) {
        const KzPose_Volume volume = fan(f.centre, f.points);
        const Vector3 end = f.points[f.spoke];
        int outside = 0;
        for (int frame = 0; frame < 2000; ++frame) {
            const float t = float(frame) / 2000.0f;
            const Vector3 eye = f.centre + (end - f.centre) * t + Vector3{0, 1, 0};
            if (KzPose_Volume::heightAbove(volume, eye, -0.1f, 1000.0f) != 1.0f)
                ++outside;
        }
        EXPECT_EQ(outside, 0) << "fan around " << f.centre.x << ", " << f.centre.z;
    }
}

// On random fans the test agrees with the literal form everywhere but within a hair of an
// edge: on a spoke, where the literal form leaves seams, the point is held.
TEST(VolumeHeightTest, AgreesWithTheLiteralFormAwayFromTheEdges)
{
    std::mt19937 random(4357);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    std::uniform_real_distribution<float> height(-2.0f, 2.0f);
    int held = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        std::vector<Vector3> points(size_t(3 + trial % 6));
        for (Vector3& p : points)
            p = {coordinate(random), height(random) * 0.1f, coordinate(random)};
        const KzPose_Volume volume = fan({coordinate(random) * 0.2f, 0, coordinate(random) * 0.2f}, points);
        // Points anywhere, and points on a spoke.
        Vector3 point{coordinate(random), height(random), coordinate(random)};
        if (trial % 2) {
            const Vector3& p = points[size_t(trial) % points.size()];
            const float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
            point = volume.pose.translation + (p - volume.pose.translation) * t;
            point.y = height(random);
        }
        const float fast = KzPose_Volume::heightAbove(volume, point, -0.5f, 1.5f);
        const float literal = literalHeightAbove(volume, point, -0.5f, 1.5f);
        if (fast == literal)
            continue;
        float nearest = 1e9f;
        for (size_t i = 0; i < points.size(); ++i) {
            nearest = std::min(nearest, groundDistance(volume.pose.translation, points[i], point));
            nearest = std::min(nearest, groundDistance(points[i], points[(i + 1) % points.size()], point));
        }
        EXPECT_LT(nearest, 1e-4f) << "trial " << trial << ": " << fast << " against " << literal;
        held += fast != -1.0f;
    }
    EXPECT_GT(held, 0); // the spoke points did reach the seams
}

} // namespace
} // namespace qm
