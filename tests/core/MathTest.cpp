#include "MathTestUtil.h"

#include "core/math/BoneTransform.h"
#include "core/math/ConstantMatrices.h"
#include "core/math/MathStream.h"
#include "core/math/Matrix4.h"
#include "core/math/PoseXml.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace qm {
namespace {

using test::axisAngle;
using test::expectNear;
using test::makePose;

constexpr float kPi = std::numbers::pi_v<float>;

Quaternion axisAngleQuaternion(float angle, const Vector3& axis)
{
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

TEST(Math, LerpWeightsTheFirstVectorByT)
{
    Vector3 out;
    lerpVector3(out, {4, 8, 12}, {0, 0, 4}, 0.25f);
    expectNear(out, {1, 2, 6});
    Vector3 v{1, 2, 3};
    scaleVector3(v, -2);
    EXPECT_EQ(v, (Vector3{-2, -4, -6}));
}

TEST(Math, AxisRotationTurnsRowVectorsCounterClockwise)
{
    // Row-vector convention: x turned a quarter about z becomes y.
    Vector3 v{1, 0, 0};
    rotateVector(v, makePose(axisAngle(kPi / 2, {0, 0, 1}), {5, 5, 5}));
    expectNear(v, {0, 1, 0});
}

// Both conventions agree: the matrix of an axis-angle quaternion is the axis-angle matrix,
// and converting back gives the same quaternion, through every branch of the conversion.
TEST(Math, QuaternionAndMatrixConversionsAgree)
{
    struct Case { float angle; Vector3 axis; };
    const Case cases[] = {
        {0.3f, {0, 0, 1}},   {1.2f, {0.6f, 0.8f, 0}}, // positive trace
        {kPi, {1, 0, 0}},    {3.0f, {0.8f, 0.6f, 0}}, // m00 largest
        {kPi, {0, 1, 0}},    {3.0f, {0, 0.8f, 0.6f}}, // m11 largest
        {kPi, {0, 0, 1}},    {3.0f, {0.6f, 0, 0.8f}}, // m22 largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " about " << c.axis.x << "," << c.axis.y << "," << c.axis.z);
        const Quaternion q = axisAngleQuaternion(c.angle, c.axis);
        Matrix3 fromQuaternion;
        quaternionToMatrix3(q, fromQuaternion);
        expectNear(fromQuaternion, axisAngle(c.angle, c.axis));
        Quaternion back;
        matrix3ToQuaternion(fromQuaternion, back);
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
        expectNear({back.x * sign, back.y * sign, back.z * sign, back.w * sign}, q);
    }
}

TEST(Math, PoseProductIsFirstThenSecond)
{
    const Pose a = makePose(axisAngle(0.7f, {0, 1, 0}), {1, 2, 3});
    const Pose b = makePose(axisAngle(-1.1f, {0.6f, 0, 0.8f}), {-4, 0.5f, 2});
    const Vector3 p{0.3f, -2, 5};
    Vector3 stepwise = p;
    transformPoint(stepwise, a);
    transformPoint(stepwise, b);
    Pose ab = a;
    multiplyPoses(ab, b);
    Vector3 combined = p;
    transformPoint(combined, ab);
    expectNear(combined, stepwise, 1e-4f);

    Pose rotationOnly = a;
    multiplyRotations(rotationOnly, b);
    expectNear(rotationOnly.rotation, ab.rotation);
    EXPECT_EQ(rotationOnly.translation, a.translation);

    // A pose multiplied by itself in place is applied twice.
    Pose squared = a;
    multiplyPoses(squared, squared);
    Vector3 twice = p;
    transformPoint(twice, a);
    transformPoint(twice, a);
    Vector3 once = p;
    transformPoint(once, squared);
    expectNear(once, twice, 1e-4f);
}

// The product as written plainly: the translation through b's rotation, then each row.
Pose plainProduct(const Pose& a, const Pose& b)
{
    Pose out;
    out.translation = multiply(a.translation, b.rotation) + b.translation;
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = multiply(a.rotation.row[r], b.rotation);
    return out;
}

// Bit for bit as the plain form, the sign of a zero too, for scaled and slanted poses, a pose
// with negative zeros and one multiplied by itself in place.
TEST(Math, PoseProductEqualsThePlainFormBitForBit)
{
    const auto bits = [](const Pose& p) {
        std::vector<uint32_t> out;
        for (const Vector3& v : {p.rotation.row[0], p.rotation.row[1], p.rotation.row[2], p.translation})
            for (float f : {v.x, v.y, v.z})
                out.push_back(std::bit_cast<uint32_t>(f));
        return out;
    };
    Matrix3 scaled = axisAngle(0.9f, {0.36f, 0.48f, 0.8f});
    scaled.row[1] = scaled.row[1] * 3.0f;
    Matrix3 zeros{{{1.0f, -0.0f, 0.0f}, {-0.0f, 1.0f, -0.0f}, {0.0f, -0.0f, -1.0f}}};
    const Pose poses[] = {
        makePose(axisAngle(0.7f, {0, 1, 0}), {1, 2, 3}),
        makePose(axisAngle(-1.1f, {0.6f, 0, 0.8f}), {-4, 0.5f, 2}),
        makePose(scaled, {7.25f, -1.0f / 3.0f, 2e-3f}),
        makePose(zeros, {-0.0f, 0.0f, -0.0f}),
    };
    for (const Pose& a : poses)
        for (const Pose& b : poses) {
            Pose product = a;
            multiplyPoses(product, b);
            EXPECT_EQ(bits(product), bits(plainProduct(a, b)));
        }
    for (const Pose& a : poses) {
        Pose squared = a;
        multiplyPoses(squared, squared);
        EXPECT_EQ(bits(squared), bits(plainProduct(a, a)));
    }
}

TEST(Math, InverseUndoesAGeneralPose)
{
    Matrix3 scaled = axisAngle(0.9f, {0, 0.6f, 0.8f});
    scaled.row[1] = scaled.row[1] * 3.0f;
    const Pose pose = makePose(scaled, {7, -1, 2});
    Pose inverse;
    invertRigidPose(pose, inverse);
    const Vector3 p{1, 2, 3};
    Vector3 q = p;
    transformPoint(q, pose);
    transformPoint(q, inverse);
    expectNear(q, p, 1e-4f);
}

TEST(Math, InverseOfADoublingPoseHalves)
{
    Matrix3 doubling;
    for (Vector3& row : doubling.row)
        row = row * 2.0f;
    Pose inverse;
    invertRigidPose(makePose(doubling, {2, 4, 6}), inverse);
    for (int r = 0; r < 3; ++r)
        EXPECT_FLOAT_EQ(inverse.rotation.at(r, r), 0.5f);
    expectNear(inverse.translation, {-1, -2, -3});
}

TEST(Math, ZeroLengthNormalizesToADefinedValue)
{
    Quaternion q{0, 0, 0, 0};
    normalizeQuaternion(q);
    EXPECT_EQ(q, identityQuaternion());
    EXPECT_EQ(normalize(Vector3{}), Vector3{});

    Quaternion long_{0, 3, 0, 4};
    normalizeQuaternion(long_);
    expectNear(long_, {0, 0.6f, 0, 0.8f});
}

TEST(Math, SlerpFollowsTheShorterArc)
{
    const Quaternion a = identityQuaternion();
    const Quaternion b = axisAngleQuaternion(kPi / 2, {0, 0, 1});
    Quaternion half;
    slerpQuaternion(a, half, b, 0.5f);
    expectNear(half, axisAngleQuaternion(kPi / 4, {0, 0, 1}));

    // -b is the same rotation: the result is the same, not the long way round.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    Quaternion viaNegative;
    slerpQuaternion(a, viaNegative, negB, 0.5f);
    expectNear(viaNegative, half);

    // A dot product of -0.9: b's coefficient is negated, so t = 1 lands on -c, the same
    // rotation on a's side.
    const Quaternion c{0, 0, std::sqrt(1 - 0.81f), -0.9f};
    Quaternion end;
    slerpQuaternion(a, end, c, 1.0f);
    expectNear(end, {-c.x, -c.y, -c.z, -c.w});
}

TEST(Math, SlerpOfNearlyEqualQuaternionsKeepsTheFirst)
{
    // b differs from a (by 2^-13 in y, well within float), yet their dot product is
    // exactly 1: t = 1 would give b, and without the guard the weights divide by zero.
    const Quaternion a = identityQuaternion();
    const Quaternion near{0, 1.0f / 8192, 0, 1};
    const Quaternion opposite{0, -1.0f / 8192, 0, -1};
    for (const Quaternion& b : {near, opposite}) {
        ASSERT_FALSE(b == a);
        Quaternion out;
        slerpQuaternion(a, out, b, 1.0f);
        EXPECT_EQ(out, a);
        slerpQuaternion(out, out, b, 0.7f); // in place
        EXPECT_EQ(out, a);
    }
}

// The half-turn test gives the float answer of the arc it replaces for every dot product:
// a spread over all floats of both signs, and every float about 0, where the arc rounds to
// half a turn, and about the edge of the shortcut.
TEST(Math, PastHalfTurnAgreesWithTheArcOfTheDot)
{
    const auto plain = [](float dot) { return 2.0f * std::acos(std::clamp(dot, -1.0f, 1.0f)) > kPi; };
    std::vector<float> dots = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()};
    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 4093) {
        dots.push_back(std::bit_cast<float>(bits));
        dots.push_back(-std::bit_cast<float>(bits));
    }
    for (const float centre : {0.0f, -3e-8f, -6e-8f, -1e-3f, 1e-3f}) {
        float below = centre, above = centre;
        for (int i = 0; i < 200000; ++i) {
            dots.push_back(below = std::nextafter(below, -1.0f));
            dots.push_back(above = std::nextafter(above, 1.0f));
        }
    }
    for (const float dot : dots)
        ASSERT_EQ(pastHalfTurn(dot), plain(dot)) << dot;
}

TEST(Math, InterpolatedPoses)
{
    const Pose a = makePose(axisAngle(0.2f, {1, 0, 0}), {0.1f, 0.2f, 0.3f});
    const Pose b = makePose(axisAngle(1.4f, {1, 0, 0}), {10, 20, 30});
    Pose out;
    interpolatePoses(out, a, b, 0.0f);
    EXPECT_EQ(out.translation, a.translation);
    expectNear(out.rotation, a.rotation);
    interpolatePoses(out, a, b, 0.5f);
    expectNear(out.rotation, axisAngle(0.8f, {1, 0, 0}));
    expectNear(out.translation, {5.05f, 10.1f, 15.15f});
}

TEST(Math, PoseFromRowVectorMatrix)
{
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = float(r * 4 + c);
    Pose pose;
    poseFromMatrix(pose, m);
    EXPECT_EQ(pose.rotation.row[1], (Vector3{4, 5, 6}));
    EXPECT_EQ(pose.translation, (Vector3{12, 13, 14}));
}

Vector3 transform(const Matrix4& m, float x, float y)
{
    return {x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1], 0};
}

TEST(Math, VirtualScreenMatricesMapCornersToClipSpace)
{
    expectNear(transform(kScreen1024ToClip, 0, 0), {-1, 1, 0});
    expectNear(transform(kScreen1024ToClip, 1024, 768), {1, -1, 0});
    expectNear(transform(kScreen1280ToClip, 1280, 1024), {1, -1, 0});
    expectNear(transform(kHalfTexel1024, 0, 0), {-1.0f / 2048, 1.0f / 1536, 0});
    expectNear(transform(kHalfTexel1280, 0, 0), {-1.0f / 2560, 1.0f / 2048, 0});
    expectNear(transform(kClipToPixels1024, 1, 1), {1536, 1152, 0});
    EXPECT_EQ(kIdentityMatrix.m[3][3], 1.0f);
}

TEST(Math, PoseXmlHasThreeRowsAndTheTranslation)
{
    Matrix3 rotation;
    rotation.row[1] = {0.5f, -0.25f, 2};
    XmlNode parent("object");
    const XmlNode& node = writePoseXml("pose", parent, makePose(rotation, {1.5f, -2, 1e6f}));
    ASSERT_EQ(parent.childCount(), 1u);
    EXPECT_EQ(&parent.child(0), &node);
    std::string text;
    node.appendTo(text, 1);
    EXPECT_EQ(text, "\n  <pose>"
                    "\n    <v-x class='Vector' x='1.000000' y='0.000000' z='0.000000'/>"
                    "\n    <v-y class='Vector' x='0.500000' y='-0.250000' z='2.000000'/>"
                    "\n    <v-z class='Vector' x='0.000000' y='0.000000' z='1.000000'/>"
                    "\n    <c class='Vector' x='1.500000' y='-2.000000' z='1000000.000000'/>"
                    "\n  </pose>");
}

// A stored double that is a NaN or an infinity fails the reader at its field, as a float does.
TEST(Math, AStoredDoubleThatIsNotFiniteFailsTheReaderAtItsField)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        MemoryStream s;
        StreamWriter w(s);
        writeF64(w, 2.5);
        writeF64(w, bad);
        s.setPosition(0);
        StreamReader r(s);
        EXPECT_EQ(readF64(r), 2.5);
        EXPECT_EQ(readF64(r), 0.0);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.failureOffset(), 8);
    }
}

} // namespace
} // namespace qm
