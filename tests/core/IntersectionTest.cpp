/*
 * Checks the yes/no answers of the overlap tests between oriented boxes, spheres and a view
 * frustum, and the state those volumes derive from a pose. Small builders turn a pose plus
 * extents, a radius or a perspective into a volume; tables of pairs then go through check, which
 * asks the first volume about the second, so listing a pair both ways exercises both sides. Many
 * distances sit just either side of contact, and exact contact counts as overlap. A randomized
 * test holds sphereInFrustum to the answer of the posed-sphere route, and the closing tests read
 * back planes, projection entries, extents and radii.
 */
#include "MathTestUtil.h"

#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/Overlap.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

namespace qm {
namespace {

using test::axisAngle;
using test::expectNear;
using test::makePose;

constexpr float kPi = std::numbers::pi_v<float>;
const float kRoot2 = std::sqrt(2.0f);

// A Matrix3 starts as the identity, so leaving the rotation out gives an axis-aligned box.
IntersectionOBBox box(const Vector3& center, const Vector3& halfExtents, const Matrix3& rotation = {})
{
    IntersectionOBBox b;
    b.setMatrixAndExtents(makePose(rotation, center), halfExtents);
    return b;
}

IntersectionSphere sphere(const Vector3& center, float radius)
{
    IntersectionSphere s;
    s.setMatrixAndSize(makePose({}, center), radius);
    return s;
}

// Eye at the origin looking along -z, 90 degrees both ways, far plane at 100.
IntersectionFrustum frustum()
{
    IntersectionFrustum f;
    // Both angles are full angles in degrees, so the side planes lie at 45 degrees to the view
    // direction: at z = -10 the frustum spans x and y from -10 to 10.
    f.setPerspective(90, 90, 1, 100);
    f.setView(Pose{}, Pose{});
    return f;
}

// One question with its expected answer. The volumes are held by reference, so a derived volume is
// not sliced, and they must outlive the call to check; the tests keep them in named locals.
struct OverlapCase {
    const char* name;
    const Intersection& asked;
    const Intersection& other;
    bool expected;
};

void check(std::initializer_list<OverlapCase> cases)
{
    for (const OverlapCase& c : cases)
        EXPECT_EQ(c.asked.intersects(c.other), c.expected) << c.name;
}

TEST(Intersection, BoxAgainstBox)
{
    const auto unit = box({0, 0, 0}, {1, 1, 1});
    const auto faceToFace = box({2, 0, 0}, {1, 1, 1});
    const auto apart = box({2.01f, 0, 0}, {1, 1, 1});
    // No face of either box crosses the other, so the answer must come from the solids and not
    // from their surfaces.
    const auto inner = box({0.2f, 0, 0}, {0.1f, 0.1f, 0.1f}, axisAngle(0.5f, {0, 1, 0}));
    // Two ridges crossing at right angles: only the cross product of their edges separates.
    const auto ridgeX = box({0, 0, 0}, {1, 1, 1}, axisAngle(kPi / 4, {1, 0, 0}));
    // Each box reaches sqrt(2) along y, so the ridges meet at a centre distance of 2.828; this one
    // is at 2.928. Along a slanted face normal of ridgeX the centres are only 2.07 apart against a
    // combined reach of 1 + 1.707, so that axis finds no gap.
    const auto ridgeZAbove = box({0, 2 * kRoot2 + 0.1f, 0}, {1, 1, 1}, axisAngle(kPi / 4, {0, 0, 1}));
    const auto ridgeZTouching = box({0, 2 * kRoot2 - 0.1f, 0}, {1, 1, 1}, axisAngle(kPi / 4, {0, 0, 1}));
    check({
        {"face to face", unit, faceToFace, true},
        {"separated", unit, apart, false},
        {"contained", unit, inner, true},
        {"container", inner, unit, true},
        {"cross axis apart", ridgeX, ridgeZAbove, false},
        {"cross axis apart, other way", ridgeZAbove, ridgeX, false},
        {"cross axis crossing", ridgeX, ridgeZTouching, true},
    });
}

TEST(Intersection, BoxAndSphere)
{
    const auto unit = box({0, 0, 0}, {1, 1, 1});
    // 1.5 and 0.5 are exact in float, so the gap to the face equals the radius with no rounding to
    // blur the boundary.
    const auto onFace = sphere({1.5f, 0, 0}, 0.5f);
    const auto offFace = sphere({1.51f, 0.2f, 0}, 0.5f);
    // The centre itself lies in the box, so its distance to the box is zero and even a tiny radius
    // overlaps.
    const auto inside = sphere({0.5f, 0.5f, 0}, 0.1f);
    // Near an edge: two excesses of 0.3 each, 0.424 from the box.
    const auto nearEdge = sphere({1.3f, 1.3f, 0}, 0.43f);
    const auto shortOfEdge = sphere({1.3f, 1.3f, 0}, 0.41f);
    // Near a corner: three excesses of 0.2 each, 0.346 from the box.
    const auto nearCorner = sphere({1.2f, 1.2f, 1.2f}, 0.35f);
    const auto shortOfCorner = sphere({1.2f, 1.2f, 1.2f}, 0.34f);
    // The centres are 5 apart, while the radius and the box's half diagonal add up to only 2.73,
    // so the bounding spheres alone can settle this pair.
    const auto far = sphere({5, 0, 0}, 1);
    check({
        {"touching a face", unit, onFace, true},    {"touching a face, asked", onFace, unit, true},
        {"off a face", unit, offFace, false},       {"off a face, asked", offFace, unit, false},
        {"inside", unit, inside, true},             {"inside, asked", inside, unit, true},
        {"edge", unit, nearEdge, true},             {"short of edge", shortOfEdge, unit, false},
        {"corner", nearCorner, unit, true},         {"short of corner", unit, shortOfCorner, false},
        {"bounding spheres apart", unit, far, false}, {"bounding spheres apart, asked", far, unit, false},
    });
}

TEST(Intersection, SphereAgainstSphere)
{
    const auto a = sphere({0, 0, 0}, 1);
    const auto touching = sphere({2, 0, 0}, 1);
    const auto apart = sphere({0, 2.001f, 0}, 1);
    // The surfaces do not meet, but the centre distance of 0.1 is below the radius sum of 1.2,
    // which is all that counts.
    const auto inner = sphere({0.1f, 0, 0}, 0.2f);
    check({
        {"touching", a, touching, true},
        {"separated", a, apart, false},
        {"contained", inner, a, true},
    });
}

// A sphere placed by its centre is the one a translation-only pose gives, to the bit.
TEST(Intersection, SphereByCentreMatchesTranslatedPose)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vector3& centre : {Vector3{0, 0, 0}, Vector3{-20, 0.6f, -3}, Vector3{1e6f, -0.0f, 1e-7f},
                                  Vector3{-0.0f, -0.0f, 5}, Vector3{inf, 1, -inf}}) {
        for (const float radius : {0.5f, 0.0f, 3.75f}) {
            const IntersectionSphere plain = sphere(centre, radius);
            IntersectionSphere placed;
            placed.setCentreAndRadius(centre, radius);
            // Compared as bytes because == would take -0.0 for 0.0 and would call two identical
            // NaNs different.
            EXPECT_EQ(std::memcmp(&placed.frame(), &plain.frame(), sizeof(BoundingFrame)), 0)
                << centre.x << " " << centre.y << " " << centre.z << " radius " << radius;
        }
    }
}

// A particle's sphere tested by its centre and radius against the frustum answers as the
// sphere of a translated pose asked of the frustum: random frusta and spheres, spheres that
// touch a side plane, the eye's plane or the far distance, and radii of zero, below zero,
// huge, infinite and NaN.
TEST(Intersection, SphereByCentreInFrustumMatchesPosedSphere)
{
    // The fixed seed repeats the same draws on each run, so a failing frustum and sphere number
    // can be found again.
    std::mt19937 random(86);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float oddRadii[] = {0.0f, -0.0f, -1.0f, 1e30f, inf, -inf, nan};
    int inside = 0, outside = 0;
    for (int f = 0; f < 200; ++f) {
        IntersectionFrustum view;
        // The angles range from 10 to 170 degrees and the far distance from 5 to 205, which stays
        // beyond the near distance of 0.5.
        view.setPerspective(10.0f + 160.0f * std::fabs(unit(random)), 10.0f + 160.0f * std::fabs(unit(random)), 0.5f,
                            5.0f + 200.0f * std::fabs(unit(random)));
        const Vector3 axis = normalize(Vector3{unit(random), unit(random), unit(random)} + Vector3{0.0f, 0.01f, 0.0f});
        const Pose world = makePose(axisAngle(kPi * unit(random), axis), {20 * unit(random), 5 * unit(random), 20 * unit(random)});
        Pose viewPose;
        // setView takes the world-to-eye pose first and the eye's pose in the world second, so the
        // two must be inverses of each other to describe one camera.
        invertRigidPose(world, viewPose);
        view.setView(viewPose, world);
        for (int i = 0; i < 60; ++i) {
            float radius = 3.0f * std::fabs(unit(random));
            // Each coordinate strays up to 1.2 times the far distance from the eye, so the random
            // centres fall both within and beyond the frustum's depth.
            Vector3 centre = view.eye() + Vector3{unit(random), unit(random), unit(random)} * (view.farDistance() * 1.2f);
            // The 60 spheres give ten of each kind per frustum; kinds 0 and 5 keep the random
            // centre and radius.
            switch (i % 6) {
            case 1: // touching a side plane from outside
                // i / 6 counts the rounds, so i = 1, 7, 13 and 19 take side normals 0 to 3 in
                // turn.
                centre = view.eye() + view.worldNormals()[size_t(i / 6) % 4] * radius - view.worldBack() * (5.0f * std::fabs(unit(random)));
                break;
            case 2: // touching the eye's plane from behind
                centre = view.eye() + view.worldBack() * radius;
                break;
            case 3: // at the far distance
                centre = view.eye() - view.worldBack() * view.farDistance();
                break;
            case 4:
                // The rounds run from 0 to 9 over seven radii, so each frustum meets all of them,
                // and the first three twice.
                radius = oddRadii[size_t(i / 6) % std::size(oddRadii)];
                break;
            default:
                break;
            }
            Pose at;
            at.translation = centre;
            IntersectionSphere posed;
            posed.setMatrixAndSize(at, radius);
            const bool expected = view.intersects(posed);
            EXPECT_EQ(sphereInFrustum(view, centre, radius), expected)
                << "frustum " << f << " sphere " << i << " at " << centre.x << " " << centre.y << " " << centre.z
                << " radius " << radius;
            (expected ? inside : outside) += 1;
        }
    }
    // Of the 12000 spheres, more than 1000 must fall on each side; otherwise two tests that gave
    // one constant answer would agree and prove nothing.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 1000);
}

TEST(Intersection, FrustumPairs)
{
    const auto view = frustum();
    const auto ahead = sphere({0, 0, -10}, 1);
    // The near distance of 1 does not cut this off: the sphere lies wholly before the near plane,
    // and what counts at this end is reaching the eye's plane at z = 0.
    const auto justBehindEye = sphere({0, 0, 0.5f}, 1);
    const auto touchingBehindEye = sphere({0, 0, 1}, 1);
    const auto behindEye = sphere({0, 0, 1.01f}, 1);
    // The sphere reaches back to z = -99.5, yet the answer is no: its radius does not extend the
    // far limit.
    const auto pastFar = sphere({0, 0, -100.5f}, 1);
    const auto right = sphere({20, 0, -10}, 1);
    const auto smallBox = box({0, 0, -10}, {1, 1, 1});
    // Its bounding sphere reaches into the frustum, every corner lies beyond the right plane.
    const auto beyondRight = box({12.2f, 0, -10}, {1, 1, 1});
    const auto farRight = box({40, 0, -10}, {1, 1, 1});
    // Corners beyond the top plane and beyond the bottom plane: kept.
    const auto straddling = box({0, 0, -10}, {20, 20, 1});
    const auto other = frustum();
    // Who is asked matters for a box: the frustum also tries the corners and rejects beyondRight,
    // while the box, asked about the frustum, goes by its bounding sphere and answers yes.
    check({
        {"sphere ahead", view, ahead, true},          {"sphere ahead, asked", ahead, view, true},
        {"just behind eye", view, justBehindEye, true}, {"past far", view, pastFar, false},
        {"touching behind eye", view, touchingBehindEye, true},
        {"behind eye", view, behindEye, false},
        {"past far, asked", pastFar, view, false},    {"beyond right", view, right, false},
        {"box inside", view, smallBox, true},         {"box inside, asked", smallBox, view, true},
        {"corners beyond right", view, beyondRight, false},
        {"bounding sphere only", beyondRight, view, true},
        {"bounding sphere outside", view, farRight, false},
        {"bounding sphere outside, asked", farRight, view, false},
        {"corners straddle", view, straddling, true}, {"frustum", view, other, true},
    });
}

TEST(Intersection, TurnedViewMovesThePlanes)
{
    IntersectionFrustum view = frustum();
    Pose turned = makePose(axisAngle(kPi, {0, 1, 0}), {0, 0, 0}); // looking along +z
    // Only the second pose is turned, so the swapped answers below show that the planes come from
    // the eye's world pose and not from the first argument.
    view.setView(Pose{}, turned);
    EXPECT_FALSE(view.intersects(sphere({0, 0, -10}, 1)));
    EXPECT_TRUE(view.intersects(sphere({0, 0, 10}, 1)));
    EXPECT_EQ(view.matrix(), turned);
    EXPECT_FLOAT_EQ(view.radius(), 0.1f);
}

TEST(Intersection, PerspectiveProjection)
{
    IntersectionFrustum f;
    f.setPerspective(90, 60, 2, 10);
    const Matrix4& p = f.projection();
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(kPi / 6), 1e-5f);
    // With near 2 and far 10 this is -10 / 8, and the translation entry is -2 * 10 / 8 = -2.5. A
    // point at z = -2 gets depth 2.5 - 2.5 = 0, and one at z = -10 gets (12.5 - 2.5) / 10 = 1.
    EXPECT_FLOAT_EQ(p.m[2][2], -1.25f);
    EXPECT_FLOAT_EQ(p.m[2][3], -1.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -2.5f);
    EXPECT_FLOAT_EQ(f.farDistance(), 10.0f);
}

TEST(Intersection, ScaledPosesScaleTheVolume)
{
    Matrix3 scaled;
    scaled.row[1] = {0, 2, 0};
    scaled.row[2] = {0, 0, 3};
    IntersectionOBBox b;
    b.setMatrixAndSize(makePose(scaled, {1, 1, 1}), 0.5f);
    // Each half extent is the size times the length of its row: 0.5 times 1, 2 and 3. The scale
    // moves into the extents, and the stored matrix keeps unit rows.
    expectNear(b.box().halfExtents, {0.5f, 1, 1.5f});
    EXPECT_FLOAT_EQ(b.radius(), 1.5f);
    expectNear(b.matrix().rotation.row[2], {0, 0, 1});
    expectNear(b.box().corners[6], {1.5f, 2, 2.5f});

    // setMatrix scales the current half extents again.
    b.setMatrix(makePose(scaled, {0, 0, 0}));
    // The extents were already 0.5, 1 and 1.5, so a repeated call with a scaled pose keeps growing
    // the box.
    expectNear(b.box().halfExtents, {0.5f, 2, 4.5f});

    IntersectionSphere s;
    s.setMatrixAndExtents(makePose(scaled, {0, 0, 0}), {3, 4, 0});
    // The extents' length of 5 times the largest row length of 3.
    EXPECT_FLOAT_EQ(s.radius(), 15.0f);
    s.setMatrix(makePose(scaled, {1, 0, 0}));
    // Unlike the box, a sphere keeps its radius when only the matrix is set, and its matrix keeps
    // the scale.
    EXPECT_FLOAT_EQ(s.radius(), 15.0f);
    EXPECT_EQ(s.matrix().rotation.row[2], (Vector3{0, 0, 3}));
}

} // namespace
} // namespace qm
