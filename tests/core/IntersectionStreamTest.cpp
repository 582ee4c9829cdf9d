/*
 * Checks the binary form of the intersection volumes: a 4-byte kind word, then a block whose size
 * depends on the kind. Most tests write a volume, read it back through readIntersection and write
 * the copy again, so that a difference in either direction shows up as differing bytes. Single
 * floats are also checked at fixed offsets, and the frustum is compared float by float. The
 * remaining tests cover an absent volume, an unknown kind and data that ends too early.
 */
#include "support/LogCapture.h"
#include "MathTestUtil.h"

#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qm {
namespace {

using test::axisAngle;
using test::makePose;

// Copies the whole stream from its start, whatever the current position is.
std::vector<uint8_t> bytesOf(MemoryStream& s)
{
    return {s.data(), s.data() + s.size()};
}

float floatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float v;
    // Copying the bytes avoids reading a float through a byte pointer, which alignment and
    // aliasing rules forbid.
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Writes the volume, reads it back and writes the copy: both byte images must match.
std::vector<uint8_t> roundTrip(const Intersection* volume, int32_t expectedSize,
                               std::unique_ptr<Intersection>& copy)
{
    MemoryStream first;
    // The expected size includes the 4-byte kind word, which is why callers pass sums such as 4 +
    // 112.
    EXPECT_EQ(writeIntersection(first, volume), expectedSize);
    // Writing left the position at the end, so reading has to start over from zero.
    first.setPosition(0);
    EXPECT_EQ(readIntersection(first, copy), expectedSize);
    MemoryStream second;
    EXPECT_EQ(writeIntersection(second, copy.get()), expectedSize);
    EXPECT_EQ(bytesOf(first), bytesOf(second));
    return bytesOf(first);
}

// Boxes read from bytes whose pose rows are scaled or already unit: what the copy writes
// reads back to the same bytes. A row that is not finite fails the read.
TEST(IntersectionStream, BoxesReadFromAnyRowsWriteTheSameBytesAgain)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 rows[3];
        float half[3]; // half extents after the read
    };
    // The length of each row moves into the matching half extent. In the scaled case the rows are
    // about 2, 0.5 and 1 long, which turns 0.5, 1 and 2 into 1, 0.5 and 2.
    const Case cases[] = {
        {"scaled", {{2.0000002f, 0, 0}, {0, 0.3f, 0.4f}, {0, -0.8f, 0.6f}}, {1.0000001f, 0.5f, 2}},
        {"nearly unit", {{0.6f, 0.8000001f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1.0000001f}}, {0.5f, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntersectionOBBox box;
        box.setMatrixAndExtents(makePose(axisAngle(0.0f, {0, 1, 0}), {1, 2, 3}), {0.5f, 1, 2});
        MemoryStream source;
        ASSERT_EQ(writeIntersection(source, &box), 4 + 112);
        std::vector<uint8_t> bytes = bytesOf(source);
        // The three pose rows come first after the kind word, 12 bytes each, so row 1 starts at
        // byte 16. Patching the bytes gives rows that a normally built box would not have.
        for (int r = 0; r < 3; ++r)
            std::memcpy(bytes.data() + 4 + 12 * r, &c.rows[r], 12);
        MemoryStream input;
        input.write(bytes.data(), int32_t(bytes.size()));
        input.setPosition(0);
        std::unique_ptr<Intersection> read;
        ASSERT_EQ(readIntersection(input, read), 4 + 112);
        const auto& obb = static_cast<const IntersectionOBBox&>(*read);
        EXPECT_NEAR(obb.box().halfExtents.x, c.half[0], 1e-6f);
        EXPECT_NEAR(obb.box().halfExtents.y, c.half[1], 1e-6f);
        EXPECT_NEAR(obb.box().halfExtents.z, c.half[2], 1e-6f);
        std::unique_ptr<Intersection> copy;
        // Starts from the box that was read, not from the patched bytes: those may change once
        // when the rows are brought to unit length, but from then on the image has to stay the
        // same.
        roundTrip(read.get(), 4 + 112, copy);
    }
    for (const Vector3 row : {Vector3{inf, 0, 0}, Vector3{0, nan, 0}}) {
        IntersectionOBBox box;
        MemoryStream source;
        ASSERT_EQ(writeIntersection(source, &box), 4 + 112);
        std::vector<uint8_t> bytes = bytesOf(source);
        // Overwrites row 1 alone; one infinite or NaN element is enough to fail the read.
        std::memcpy(bytes.data() + 4 + 12, &row, 12);
        MemoryStream input;
        input.write(bytes.data(), int32_t(bytes.size()));
        input.setPosition(0);
        std::unique_ptr<Intersection> read;
        EXPECT_LT(readIntersection(input, read), 0);
    }
}

TEST(IntersectionStream, BoxRoundTripsIn112Bytes)
{
    IntersectionOBBox box;
    box.setMatrixAndExtents(makePose(axisAngle(0.4f, {0, 1, 0}), {1, 2, 3}), {0.5f, 1, 2});
    std::unique_ptr<Intersection> copy;
    const auto bytes = roundTrip(&box, 4 + 112, copy);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_FLOAT_EQ(floatAt(bytes, 4 + 48), 0.5f); // half extents after the box pose
    // The radius is the last float, since 108 + 4 = 112.
    EXPECT_FLOAT_EQ(floatAt(bytes, 4 + 108), box.radius());
    ASSERT_EQ(copy->kind(), Intersection::Box);
    const auto& read = static_cast<const IntersectionOBBox&>(*copy);
    // Equal bytes do not show that the corners were rebuilt after reading, so they are compared
    // separately.
    for (int i = 0; i < 8; ++i)
        test::expectNear(read.box().corners[i], box.box().corners[i]);
    EXPECT_FLOAT_EQ(read.boundingFrame().radiusSquared, box.boundingFrame().radiusSquared);
    test::expectNear(read.boundingFrame().inversePose.translation, box.boundingFrame().inversePose.translation);
}

TEST(IntersectionStream, SphereRoundTripsIn52Bytes)
{
    IntersectionSphere sphere;
    sphere.setMatrixAndSize(makePose({}, {4, 5, 6}), 2.5f);
    std::unique_ptr<Intersection> copy;
    const auto bytes = roundTrip(&sphere, 4 + 52, copy);
    EXPECT_EQ(bytes[0], 1);
    // The rotation takes 36 bytes, so this is the x of the translation.
    EXPECT_FLOAT_EQ(floatAt(bytes, 4 + 36), 4.0f);
    ASSERT_EQ(copy->kind(), Intersection::Sphere);
    // The frame holds the square of the radius, 2.5 * 2.5 = 6.25.
    EXPECT_FLOAT_EQ(static_cast<const IntersectionSphere&>(*copy).frame().radiusSquared, 6.25f);
    // Without a rotation the inverse pose is just the negated position.
    test::expectNear(static_cast<const IntersectionSphere&>(*copy).frame().inversePose.translation, {-4, -5, -6});
}

TEST(IntersectionStream, FrustumRoundTripsIn284Bytes)
{
    IntersectionFrustum frustum;
    frustum.setPerspective(70, 50, 0.5f, 300);
    frustum.setView(makePose({}, {9, 9, 9}), makePose(axisAngle(1.0f, {0, 1, 0}), {1, 2, 3}));
    std::unique_ptr<Intersection> copy;
    const auto bytes = roundTrip(&frustum, 4 + 284, copy);
    EXPECT_EQ(bytes[0], 2);
    // The projection fills the first 64 bytes; the back vector follows, and its z lies 8 bytes in.
    EXPECT_FLOAT_EQ(floatAt(bytes, 4 + 64 + 8), 1.0f);  // local back z
    EXPECT_FLOAT_EQ(floatAt(bytes, 4 + 280), 300.0f);   // far distance last
    ASSERT_EQ(copy->kind(), Intersection::Frustum);
    EXPECT_EQ(copy->matrix(), frustum.matrix());
}

// Every one of the 284 bytes, from the format's table: projection (16 floats), the
// local then world vector of back, right, left, top and bottom (30), world pose and view
// pose (12 each: rotation rows, then translation) and the far distance.
TEST(IntersectionStream, FrustumGoldenImage)
{
    IntersectionFrustum frustum;
    frustum.setPerspective(90, 90, 1, 100); // half angles of 45 degrees
    Matrix3 quarterTurn; // 90 degrees about y, exact
    quarterTurn.row[0] = {0, 0, -1};
    quarterTurn.row[1] = {0, 1, 0};
    quarterTurn.row[2] = {1, 0, 0};
    // The first argument is the view pose and the second the world pose, but the image stores the
    // world pose first. Different translations make a swap visible.
    frustum.setView(makePose({}, {9, 8, 7}), makePose(quarterTurn, {1, 2, 3}));
    MemoryStream stream;
    ASSERT_EQ(writeIntersection(stream, &frustum), 4 + 284);
    const std::vector<uint8_t> bytes = bytesOf(stream);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{2, 0, 0, 0}));

    const float c = std::sqrt(0.5f); // cos and sin of 45 degrees
    // The depth term far / (near - far), about -1.0101. Since near is 1, near times this term is
    // the same number, so q stands in two places of the projection.
    const float q = 100.0f / (1.0f - 100.0f);
    // A world vector is the local one times the world rotation, with vectors as rows: right (c, 0,
    // c) becomes c * row 0 + c * row 2 = (c, 0, -c). The translation plays no part in it.
    const std::vector<float> golden = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, -1, 0, 0, q, 0, // projection
        0, 0, 1, 1, 0, 0,                                // back: local, world
        c, 0, c, c, 0, -c,                               // right
        -c, 0, c, c, 0, c,                               // left
        0, c, c, c, c, 0,                                // top
        0, -c, c, c, -c, 0,                              // bottom
        0, 0, -1, 0, 1, 0, 1, 0, 0, 1, 2, 3,             // world pose
        1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 8, 7,              // view pose
        100,                                             // far distance
    };
    // 16 + 30 + 24 + 1 = 71 floats of 4 bytes.
    ASSERT_EQ(golden.size() * 4, 284u);
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_NEAR(floatAt(bytes, 4 + i * 4), golden[i], 1e-6f) << "at +" << i * 4;
}

TEST(IntersectionStream, NoVolumeIsTheKindWordAlone)
{
    MemoryStream stream;
    EXPECT_EQ(writeIntersection(stream, nullptr), 4);
    // Kind 4 stands for no volume, after 0 for a box, 1 for a sphere and 2 for a frustum.
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{4, 0, 0, 0}));
    stream.setPosition(0);
    // Starts with a volume to show that reading kind 4 clears the pointer.
    std::unique_ptr<Intersection> out = std::make_unique<IntersectionSphere>();
    EXPECT_EQ(readIntersection(stream, out), 4);
    EXPECT_EQ(out, nullptr);
}

TEST(IntersectionStream, UnknownKindFailsTheRead)
{
    test::LogCapture log;
    // Kind 3 has no volume type; the bytes after it are filler.
    const uint8_t bytes[] = {3, 0, 0, 0, 1, 2, 3, 4};
    MemoryStream stream(bytes, sizeof bytes);
    std::unique_ptr<Intersection> out;
    EXPECT_LT(readIntersection(stream, out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unsupported intersection type"});
}

TEST(IntersectionStream, TruncatedVolumeFailsTheRead)
{
    IntersectionSphere sphere;
    sphere.setMatrixAndSize(Pose{}, 1);
    MemoryStream full;
    writeIntersection(full, &sphere);
    // The full image has 56 bytes. The cuts fall before and inside the kind word, right after it,
    // in the middle of the volume and one byte before the end.
    for (int32_t size : {0, 2, 4, 30, 55}) {
        MemoryStream cut(full.data(), size);
        std::unique_ptr<Intersection> out;
        EXPECT_LT(readIntersection(cut, out), 0) << size;
    }
}

} // namespace
} // namespace qm
