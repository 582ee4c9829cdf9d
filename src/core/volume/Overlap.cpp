/*
 * Holds the pairwise overlap tests that the shape classes call. Sphere tests compare squared
 * distances, box pairs look for a separating axis, and frustum tests measure points relative to
 * the eye against outward side normals. Box axes are expected as OrientedBox::set() leaves them,
 * since projections onto them are used as distances without dividing by a length.
 */
#include "core/volume/Overlap.h"

#include "core/volume/BoundingFrame.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/OrientedBox.h"

#include <cmath>

namespace qm {

bool spheresOverlap(const Vector3& centerA, float radiusA, const Vector3& centerB, float radiusB)
{
    const Vector3 d = centerB - centerA;
    // (rA + rB) squared, expanded to avoid a square root: radii 1 and 2 at distance 3 give 4 + 1 +
    // 4 >= 9, which counts as touching.
    return radiusA * radiusB * 2 + radiusA * radiusA + radiusB * radiusB >= dot(d, d);
}

bool spheresOverlap(const BoundingFrame& a, const BoundingFrame& b)
{
    return spheresOverlap(a.center(), a.radius, b.center(), b.radius);
}

bool boxSphereOverlap(const OrientedBox& box, const BoundingFrame& sphere)
{
    const Vector3 d = sphere.center() - box.center;
    const float extents[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    int outside = 0;
    float excess = 0.0f;
    float excessSquared = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float p = std::fabs(dot(d, box.axes[k]));
        if (p > extents[k]) {
            ++outside;
            excess = p - extents[k];
            excessSquared += excess * excess;
        }
    }
    if (outside == 0) {
        return true;
    }
    // With one axis outside, the nearest point is on a face and the excess is the distance itself,
    // so no squares are needed.
    if (outside == 1) {
        return sphere.radius >= excess;
    }
    // Nearest to an edge or corner the excesses combine: 3 and 4 with radius 5 give 25 >= 25, an
    // overlap.
    return sphere.radiusSquared >= excessSquared;
}

namespace {

// Cosine limit for parallel axes, an angle of about 0.08 degrees.
constexpr float kParallel = 0.999999f;

struct BoxPair {
    float r[3][3];    // Ai . Bj
    float absR[3][3]; // |Ai . Bj|
    float t[3];       // (cB - cA) . Ai
    float tb[3];      // (cB - cA) . Bj
    float ea[3];
    float eb[3];
};

void copyTo(float (&out)[3], const Vector3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

BoxPair makePair(const OrientedBox& a, const OrientedBox& b)
{
    BoxPair p;
    const Vector3 offset = b.center - a.center;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            p.r[i][j] = dot(a.axes[i], b.axes[j]);
            p.absR[i][j] = std::fabs(p.r[i][j]);
        }
        p.t[i] = dot(offset, a.axes[i]);
        p.tb[i] = dot(offset, b.axes[i]);
    }
    copyTo(p.ea, a.halfExtents);
    copyTo(p.eb, b.halfExtents);
    return p;
}

bool separatedOnFaceAxes(const BoxPair& p)
{
    for (int i = 0; i < 3; ++i) {
        // B's half-width along Ai; the boxes are apart when the centre distance exceeds both
        // half-widths together.
        const float rb = p.eb[0] * p.absR[i][0] + p.eb[1] * p.absR[i][1] + p.eb[2] * p.absR[i][2];
        if (std::fabs(p.t[i]) > p.ea[i] + rb) {
            return true;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = p.ea[0] * p.absR[0][j] + p.ea[1] * p.absR[1][j] + p.ea[2] * p.absR[2][j];
        if (std::fabs(p.tb[j]) > ra + p.eb[j]) {
            return true;
        }
    }
    return false;
}

bool hasParallelAxes(const BoxPair& p)
{
    for (const auto& row : p.absR) {
        for (float v : row) {
            if (v > kParallel) {
                return true;
            }
        }
    }
    return false;
}

// The axis Ai x Bj.
bool separatedOnCrossAxis(const BoxPair& p, int i, int j)
{
    // The two other axes of each box: i = 2 gives 0 and 1. Axis i itself is perpendicular to Ai x
    // Bj and adds nothing. The cross product is not normalised, which scales both sides of the
    // comparison alike.
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const float ra = p.ea[i1] * p.absR[i2][j] + p.ea[i2] * p.absR[i1][j];
    const float rb = p.eb[j1] * p.absR[i][j2] + p.eb[j2] * p.absR[i][j1];
    const float distance = std::fabs(p.t[i2] * p.r[i1][j] - p.t[i1] * p.r[i2][j]);
    return distance > ra + rb;
}

} // namespace

bool boxesOverlap(const OrientedBox& a, const OrientedBox& b)
{
    const BoxPair p = makePair(a, b);
    if (separatedOnFaceAxes(p)) {
        return false;
    }
    // Near-parallel axes make a cross product close to zero, where rounding could report a false
    // gap. With truly parallel axes the face axes already cover the cross products, so at worst a
    // separated pair is kept.
    if (hasParallelAxes(p)) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separatedOnCrossAxis(p, i, j)) {
                return false;
            }
        }
    }
    return true;
}

bool sphereInFrustum(const IntersectionFrustum& frustum, const Vector3& center, float radius)
{
    // The side planes all pass through the eye, so one eye-relative vector serves them without
    // offsets.
    const Vector3 d = center - frustum.eye();
    const float back = dot(d, frustum.worldBack());
    if (back > radius || -back > frustum.farDistance()) {
        return false;
    }
    for (const Vector3& normal : frustum.worldNormals()) {
        if (dot(d, normal) > radius) {
            return false;
        }
    }
    return true;
}

namespace {

// Side planes in the order the corner test tries them, with the code each gives.
constexpr struct {
    IntersectionFrustum::Side side;
    int code;
} kCornerPlanes[4] = {
    {IntersectionFrustum::Top, 3},
    {IntersectionFrustum::Bottom, 4},
    {IntersectionFrustum::Right, 1},
    {IntersectionFrustum::Left, 2},
};

// The code of the first side plane the corner lies beyond, 0 when inside all four.
int cornerCode(const IntersectionFrustum& frustum, const Vector3& corner)
{
    const Vector3 d = corner - frustum.eye();
    for (const auto& plane : kCornerPlanes) {
        if (dot(d, frustum.worldNormals()[plane.side]) > 0) {
            return plane.code;
        }
    }
    return 0;
}

} // namespace

bool boxInFrustum(const Vector3 (&corners)[8], const IntersectionFrustum& frustum)
{
    int firstCode = -1;
    bool allSame = true;
    for (const Vector3& corner : corners) {
        const int code = cornerCode(frustum, corner);
        // One corner within the four side planes is enough; the far distance is not tested here.
        if (code == 0) {
            return true;
        }
        if (firstCode < 0) {
            firstCode = code;
        } else if (code != firstCode) {
            allSame = false;
        }
    }
    // A corner beyond two planes reports only the first in table order, so a box wholly beyond
    // Right with one corner also beyond Top yields codes 1 and 3 and is kept.
    return !allSame;
}

} // namespace qm
