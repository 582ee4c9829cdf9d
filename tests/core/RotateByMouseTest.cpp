#include "MathTestUtil.h"

#include "core/smooth/RotateByMouse.h"

#include <cmath>

namespace qm {
namespace {

using test::axisAngle;
using test::expectNear;

float pitchOf(const Matrix3& m)
{
    return std::asin(m.at(2, 1));
}

TEST(RotateByMouse, YawTurnsAboutTheVerticalAxis)
{
    Matrix3 m;
    QuadStage target;
    rotateMatrixByMouse(m, target, 50, 0, 3.5);
    expectNear(m, axisAngle(-0.5f, {0, 1, 0}));
    EXPECT_EQ(target.time, 3.5);
    Matrix3 fromTarget;
    quaternionToMatrix3(target.rotation, fromTarget);
    EXPECT_EQ(fromTarget, m);
}

TEST(RotateByMouse, PitchIsClampedTo25Counts)
{
    Matrix3 m;
    QuadStage target;
    rotateMatrixByMouse(m, target, 0, 1000, 0);
    EXPECT_NEAR(std::fabs(pitchOf(m)), 0.25f, 1e-5f);
    expectNear(m.row[0], {1, 0, 0});
}

TEST(RotateByMouse, PitchNearVerticalIsDroppedButYawStays)
{
    Matrix3 m = axisAngle(-1.35f, {1, 0, 0}); // forward row's vertical part about 0.976
    const float before = m.at(2, 1);
    ASSERT_LT(std::fabs(before), 0.98f);
    QuadStage target;
    rotateMatrixByMouse(m, target, 10, -25, 0); // would tip it to about 0.9996
    EXPECT_NEAR(m.at(2, 1), before, 1e-5f);
    // The yaw was still applied: the right axis turned away from x.
    EXPECT_NEAR(m.row[0].x, std::cos(0.1f), 1e-5f);
}

} // namespace
} // namespace qm
