/*
 * Aim poses are computed from a ray or a target point and compared with axes worked out by hand.
 * The ray cast is passed in as a function that receives the range and writes the hit distance, so
 * each test decides what is hit without a scene. Rows 0, 1 and 2 of a rotation are its x, y and z
 * axes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/SceneAim.h"

namespace qm {
namespace {

Pose at(float x, float y, float z)
{
    Pose p;
    p.translation = {x, y, z};
    return p;
}

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(SceneAimTest, CatchAimPutsTheAimOnTheHitTurnedFromTheCharacter)
{
    Pose aim = at(1, 2, 3);
    const Pose before = aim;
    auto nothing = [](float, float&) { return false; };
    EXPECT_FALSE(SceneAim::catchAim(aim, {0, 10, 0}, {0, -1, 0}, nothing, nullptr));
    // A hit at exactly 50, the range asked for, already counts as too far, and the pose must stay
    // untouched.
    auto tooFar = [](float, float& d) { return d = 50.0f, true; };
    EXPECT_FALSE(SceneAim::catchAim(aim, {0, 10, 0}, {0, -1, 0}, tooFar, nullptr));
    EXPECT_EQ(aim, before);

    float asked = 0.0f;
    auto ground = [&asked](float range, float& d) {
        asked = range;
        d = 10.0f;
        return true;
    };
    const Pose character = at(0, 0, -5);
    ASSERT_TRUE(SceneAim::catchAim(aim, {0, 10, 0}, {0, -1, 0}, ground, &character));
    EXPECT_EQ(asked, 50.0f);
    expectNear(aim.translation, {0, 0, 0});
    // The ray meets the ground at 10 - 10 = 0. From z = -5 to z = 0 gives x axis (0, 0, 1), and
    // its cross product with up gives (-1, 0, 0).
    expectNear(aim.rotation.row[0], {0, 0, 1}); // from the character towards the hit
    expectNear(aim.rotation.row[1], {0, 1, 0});
    expectNear(aim.rotation.row[2], {-1, 0, 0});

    // A NaN pose starts again from the identity; a character on the hit lends its own x axis.
    aim.rotation.row[1].x = std::numeric_limits<float>::quiet_NaN();
    Pose onHit = at(0, 0, 0);
    onHit.rotation.row[0] = {0, 0, -1};
    ASSERT_TRUE(SceneAim::catchAim(aim, {0, 10, 0}, {0, -1, 0}, ground, &onHit));
    EXPECT_FALSE(SceneAim::isNanPose(aim));
    expectNear(aim.rotation.row[0], {0, 0, -1});
}

TEST(SceneAimTest, AlignAimTurnsTowardsTheTargetOrKeepsTheCopy)
{
    Pose aimPoint = at(5, 0, 5);
    Pose direction;
    // The target is 0.05 away along the ground, its height aside. The call returns false, yet the
    // aim point's pose has been copied by then.
    EXPECT_FALSE(SceneAim::alignAim(direction, aimPoint, nullptr, {5.05f, 3, 5}));
    EXPECT_EQ(direction, aimPoint); // the copied pose stays
    const Pose character = at(0, 0, 0);
    ASSERT_TRUE(SceneAim::alignAim(direction, aimPoint, &character, {0, 9, 4}));
    expectNear(direction.translation, {0, 0, 0});
    expectNear(direction.rotation.row[0], {0, 0, 1});
    expectNear(direction.rotation.row[2], {-1, 0, 0});
}

TEST(SceneAimTest, NanIsExponentAllOnesWithAMantissa)
{
    EXPECT_TRUE(SceneAim::isNanVector3({0, std::numeric_limits<float>::quiet_NaN(), 0}));
    // Infinity has the same exponent bits as NaN but a zero mantissa, so it must not count.
    EXPECT_FALSE(SceneAim::isNanVector3({std::numeric_limits<float>::infinity(), 0, 0}));
}

} // namespace
} // namespace qm
