/*
 * Pins down the waypoint record formats, binary, text and XML, and the rules of the waypoint kinds
 * that need no scene. Records are built byte by byte or as literal text, read through the helpers
 * below, and mostly compared field by field; several are written again to show that reader and
 * writer agree. A positive result is the number of bytes consumed, so comparing it with the input
 * size also proves that nothing was left over. Negative results mean failure, and the binary
 * reader may still hand out a partly filled waypoint with one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestBytes.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlNode.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "scene/waypoint/KzPose_Volume.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

using test::Bytes;

// The stream is laid over the caller's bytes, and the result comes back beside the waypoint
// because the two are independent: a record that breaks off can give -1 together with an object.
std::unique_ptr<KzPose> readBinary(const Bytes& bytes, int32_t& result)
{
    MemoryStream stream(static_cast<const void*>(bytes.data.data()), int32_t(bytes.data.size()));
    std::unique_ptr<KzPose> waypoint;
    result = KzPose::readBinary(stream, waypoint);
    return waypoint;
}

// The length is taken from the stream's size, as the written data need not end in a zero. The
// expectation inside reports a failed write at once, before a caller compares an empty string.
std::string textOf(const KzPose& waypoint)
{
    MemoryStream stream;
    EXPECT_GT(KzPose::writeText(stream, waypoint), 0);
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

// The view has to stay alive only for this call. The file name passed on is just a label, as the
// text comes from the stream.
std::unique_ptr<KzPose> readText(std::string_view text, int32_t& result)
{
    MemoryStream stream(static_cast<const void*>(text.data()), int32_t(text.size()));
    std::unique_ptr<KzPose> waypoint;
    result = KzPose::readText(stream, "test.txt", waypoint);
    return waypoint;
}

TEST(WaypointTest, BinaryRecordsFollowTheirOffsets)
{
    Bytes model;
    // The common head is magic, kind, name length, name and a pose of twelve floats; with "door"
    // that is 4 + 4 + 1 + 4 + 48 = 61 bytes before the model's own part.
    model.u32(0x3261AEFE).u32(2).u8(4).text("door").identityPose(1, 2, 3);
    model.u32(0x123).f32(-2).f32(3).f32(4).u32(7); // handle, size (made non-negative), texture set
    // Unlike the waypoint's own name, the model's three strings carry 16-bit lengths. The last, of
    // length 0, is the face animation and must read back as empty.
    model.u16(6).text("door01").u16(4).text("open").u16(0);
    int32_t result = 0;
    auto waypoint = readBinary(model, result);
    ASSERT_EQ(result, int32_t(model.data.size()));
    auto& m = dynamic_cast<KzPose_Model&>(*waypoint);
    EXPECT_EQ(m.name, "door");
    EXPECT_EQ(m.pose.translation, (Vector3{1, 2, 3}));
    EXPECT_EQ(m.handle, 0x123u);
    EXPECT_EQ(m.size, (Vector3{2, 3, 4}));
    EXPECT_EQ(m.textureSet, 7);
    EXPECT_EQ(m.modelName, "door01");
    EXPECT_EQ(m.animation, "open");
    EXPECT_EQ(m.faceAnimation, "");

    // The writer produces the same bytes (with the size as read).
    MemoryStream written;
    EXPECT_EQ(KzPose::writeBinary(written, m), result);
    Bytes expected = model;
    const float two = 2.0f;
    // The x size lies at offset 65: 57 bytes of head without the name, 4 for "door" and 4 for the
    // handle. It is patched because the reader turned -2 into 2, so the input bytes alone would
    // not match.
    std::memcpy(&expected.data[57 + 4 + 4], &two, 4); // the x size was -2
    EXPECT_EQ(std::vector<uint8_t>(written.data(), written.data() + written.size()), expected.data);

    // The order is the reverse of the model's and the particle's, so a reader shared between the
    // kinds would swap the handle with a float.
    Bytes trigger; // size first, then the handle
    trigger.u32(0x3261AEFE).u32(1).u8(1).text("t").identityPose(0, 0, 0).f32(1).f32(2).f32(3).u32(9);
    waypoint = readBinary(trigger, result);
    ASSERT_EQ(result, int32_t(trigger.data.size()));
    EXPECT_EQ(dynamic_cast<KzPose_Trigger&>(*waypoint).size, (Vector3{1, 2, 3}));
    EXPECT_EQ(dynamic_cast<KzPose_Trigger&>(*waypoint).handle, 9u);

    Bytes particle; // handle, size, u8 name
    particle.u32(0x3261AEFE).u32(4).u8(0).identityPose(0, 0, 0).u32(5).f32(1).f32(1).f32(1).u8(4).text("fire");
    waypoint = readBinary(particle, result);
    ASSERT_EQ(result, int32_t(particle.data.size()));
    EXPECT_EQ(waypoint->getResourceName(), "fire");
    // A name length of 0 is valid and gives an empty name, not a failure.
    EXPECT_EQ(waypoint->name, "");

    Bytes volume;
    // The count is 2 and each point takes three floats, so the second point starts at the fourth
    // float, the 4 checked below.
    volume.u32(0x3261AEFE).u32(6).u8(1).text("v").identityPose(0, 0, 0).u32(2).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
    waypoint = readBinary(volume, result);
    ASSERT_EQ(result, int32_t(volume.data.size()));
    EXPECT_EQ(dynamic_cast<KzPose_Volume&>(*waypoint).points[1], (Vector3{4, 5, 6}));
}

TEST(WaypointTest, CameraAndLightRecordsFollowTheirOffsets)
{
    Bytes camera; // limits up, down, left, right (nine floats each), min and max range, pose2
    camera.u32(0x3261AEFE).u32(3).name8("cam.pair").identityPose(1, 2, 3);
    // Every float gets its own value, limit * 10 + i, so a wrong order shows: up holds 0 to 8,
    // down 10 to 18, left 20 to 28 and right 30 to 38.
    for (int limit = 0; limit < 4; ++limit)
        for (int i = 0; i < 9; ++i)
            camera.f32(float(limit * 10 + i));
    camera.f32(2.5f).f32(75.0f).identityPose(4, 5, 6);
    int32_t result = 0;
    auto waypoint = readBinary(camera, result);
    ASSERT_EQ(result, int32_t(camera.data.size()));
    auto& c = dynamic_cast<KzPose_Camera&>(*waypoint);
    EXPECT_EQ(c.name, "cam.pair");
    // The mode has no field in the record; it is worked out from the ".pair" ending of the name.
    EXPECT_EQ(KzPose_Camera::modeFromName(c), 3);
    EXPECT_EQ(c.limits[KzPose_Camera::LIMIT_UP][0], 0.0f);
    EXPECT_EQ(c.limits[KzPose_Camera::LIMIT_DOWN][8], 18.0f);
    EXPECT_EQ(c.limits[KzPose_Camera::LIMIT_LEFT][1], 21.0f);
    EXPECT_EQ(c.limits[KzPose_Camera::LIMIT_RIGHT][8], 38.0f);
    EXPECT_EQ(c.minRange, 2.5f);
    EXPECT_EQ(c.maxRange, 75.0f);
    EXPECT_EQ(c.pose2.translation, (Vector3{4, 5, 6}));
    MemoryStream written;
    EXPECT_EQ(KzPose::writeBinary(written, c), result);
    EXPECT_EQ(test::bytesOf(written), camera.data);

    Bytes light; // handle, size, u8 name: the particle layout
    light.u32(0x3261AEFE).u32(5).u8(4).text("lamp").identityPose(0, 1, 0);
    light.u32(0x0A0B0C).f32(1).f32(-2).f32(3).u8(5).text("torch");
    waypoint = readBinary(light, result);
    ASSERT_EQ(result, int32_t(light.data.size()));
    auto& l = dynamic_cast<KzPose_Light&>(*waypoint);
    EXPECT_EQ(l.handle, 0x0A0B0Cu);
    // The y size was stored as -2; lights drop the sign just as models do.
    EXPECT_EQ(l.size, (Vector3{1, 2, 3}));
    EXPECT_EQ(l.resourceName, "torch");

    // A point has no type part; a record cut inside a type part still hands the waypoint out.
    Bytes point;
    point.u32(0x3261AEFE).u32(0).u8(1).text("p").identityPose();
    waypoint = readBinary(point, result);
    // The common head alone is a whole record here: 4 + 4 + 1 + 1 + 48 = 58 bytes.
    EXPECT_EQ(result, int32_t(point.data.size()));
    Bytes cut = camera;
    // One byte less cuts into the last float of the second pose, after all the limits and ranges
    // have been read.
    cut.data.resize(cut.data.size() - 1);
    waypoint = readBinary(cut, result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(waypoint, nullptr);
}

TEST(WaypointTest, BrokenBinaryRecordsAreRefused)
{
    test::LogCapture log;
    int32_t result = 0;
    Bytes wrongMagic;
    wrongMagic.u32(0x3261AEFF).u32(0).u8(0).identityPose(0, 0, 0);
    EXPECT_EQ(readBinary(wrongMagic, result), nullptr);
    EXPECT_EQ(result, -1);

    Bytes kind7;
    // Kinds 0 to 6 are used in these tests, so 7 is the first number past them; it is refused
    // before an object exists, which is why the pointer is null here.
    kind7.u32(0x3261AEFE).u32(7).u8(0).identityPose(0, 0, 0);
    EXPECT_EQ(readBinary(kind7, result), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_THAT(log.texts(), Contains(HasSubstr("Can't create KzPose: invalid type requested: 0x00000007")));

    Bytes longName; // 128 characters do not fit the name field
    longName.u32(0x3261AEFE).u32(0).u8(128).text(std::string(128, 'n')).identityPose(0, 0, 0);
    readBinary(longName, result);
    EXPECT_EQ(result, -1);

    Bytes hugeVolume; // a count far beyond the bytes present allocates nothing
    // The count claims 2147483647 points of 12 bytes with none following, so it has to be checked
    // against the bytes left before the vector grows.
    hugeVolume.u32(0x3261AEFE).u32(6).u8(0).identityPose(0, 0, 0).u32(0x7fffffff);
    auto waypoint = readBinary(hugeVolume, result);
    EXPECT_EQ(result, -1);
    ASSERT_NE(waypoint, nullptr); // handed out with the failure, the caller disposes of it
    EXPECT_TRUE(dynamic_cast<KzPose_Volume&>(*waypoint).points.empty());
}

TEST(WaypointTest, TextRecordsRoundTripAndStopAtMissingKeys)
{
    KzPose_Camera camera;
    camera.name = "cam.flyer";
    camera.pose.translation = {1, 2, 3};
    camera.limits[KzPose_Camera::LIMIT_LEFT][4] = 0.5f;
    camera.minRange = 2;
    camera.maxRange = 50;
    camera.pose2.translation = {7, 8, 9};
    const std::string text = textOf(camera);
    // The writer puts two line ends before the record, and the reader has to skip them and still
    // count them, or the size comparison below would fail.
    EXPECT_THAT(text, HasSubstr("\r\n\r\ntype Camera\r\nid cam.flyer\r\npose "));
    int32_t result = 0;
    auto read = readText(text, result);
    ASSERT_EQ(result, int32_t(text.size()));
    // Comparing the text written again covers every field that is stored, without listing them one
    // by one.
    EXPECT_EQ(textOf(*read), text);

    test::LogCapture log;
    // These are the raw bytes of twelve floats in hex, lowest byte first: 0000803F is 1.0, so this
    // is an identity rotation followed by a zero translation.
    const std::string pose = "pose 0000803F000000000000000000000000" "0000803F000000000000000000000000"
                             "0000803F000000000000000000000000\r\n";
    // The text ends after the size, and the keys that are missing leave their defaults: no model
    // name and texture set 0.
    read = readText("type Model\r\nid m\r\n" + pose + "size 0000803F0000803F0000803F\r\n", result);
    ASSERT_GT(result, 0);
    EXPECT_EQ(read->getResourceName(), "");
    EXPECT_EQ(read->getTextureSet(), 0);

    // The animations may be left out: the texture key after them is still read.
    read = readText("type Model\r\nid m\r\n" + pose + "size 0000803F0000803F0000803F\r\nmodel guard\r\n"
                    "texture 03000000\r\n",
                    result);
    ASSERT_GT(result, 0);
    EXPECT_EQ(read->getResourceName(), "guard");
    EXPECT_EQ(read->getAnimation(), "");
    EXPECT_EQ(read->getTextureSet(), 3);

    // A model written with empty names reads back to the same text.
    KzPose_Model model;
    model.name = "m";
    model.size = {1, 2, 3};
    const std::string modelText = textOf(model);
    // Empty names are the delicate case, since a key without a value must not swallow the line
    // after it.
    read = readText(modelText, result);
    ASSERT_EQ(result, int32_t(modelText.size()));
    EXPECT_EQ(textOf(*read), modelText);

    // Even the id and the pose may be missing; a known type is enough for a record.
    read = readText("type Model\r\n", result);
    ASSERT_GT(result, 0);
    EXPECT_EQ(read->name, "");

    // Each entry has one flaw that must refuse the whole record, in contrast to the short records
    // above, which merely stop early.
    struct Refused {
        const char* text;
    } refused[] = {
        {"type point\r\nid p\r\n"},                                     // type names are case-sensitive
        {"type Volume\r\nid v\r\n"},                                    // a volume needs its count
        {"type Trigger\r\nid t\r\npose 00\r\n"},                        // 96 digits or nothing
        {"type Volume\r\nid v\r\nitems 00\r\n"},
        {"type Volume\r\nid v\r\ncount FFFFFF7F\r\nitems 00\r\n"},   // more items than text
    };
    for (const Refused& c : refused) {
        std::string t = c.text;
        // A volume gets a full pose right after its id line, whose "id v" and line end make 6
        // characters, so that the refusal comes from the count or the items and not from a missing
        // pose.
        if (t.find("Volume") != std::string::npos)
            t.insert(t.find("id v\r\n") + 6, pose);
        EXPECT_EQ(readText(t, result), nullptr) << c.text;
        EXPECT_EQ(result, -1) << c.text;
    }
    // Blank text holds no record at all, which is told apart from a broken one by -2 instead of
    // -1.
    EXPECT_EQ(readText("\r\n\r\n", result), nullptr);
    EXPECT_EQ(result, -2);
}

TEST(WaypointTest, AVolumeOfManyPointsReadsBackFromText)
{
    KzPose_Volume volume;
    volume.name = "zone";
    // 200 points are 2400 bytes, or 4800 hex digits at two per byte, so the items line is far
    // longer than any other in these tests. Each point differs, so a lost or repeated one would
    // show.
    for (int i = 0; i < 200; ++i)
        volume.points.push_back({float(i), float(-i), 0.5f});
    const std::string text = textOf(volume);
    int32_t result = 0;
    auto read = readText(text, result);
    ASSERT_EQ(result, int32_t(text.size()));
    EXPECT_EQ(dynamic_cast<KzPose_Volume&>(*read).points, volume.points);
}

TEST(WaypointTest, VolumePointsReadFromAStream)
{
    Bytes points;
    points.u32(2).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
    MemoryStream stream = points.stream();
    // The point already in the list must go: reading replaces the contents and does not append.
    KzPose_Volume::Points read{{9, 9, 9}};
    // 4 bytes of count and 2 * 12 bytes of points.
    EXPECT_EQ(KzPose_Volume::readPoints(read, stream), 28);
    EXPECT_EQ(read, (KzPose_Volume::Points{{1, 2, 3}, {4, 5, 6}}));
    Bytes tooMany;
    // Three points are announced and one is present. The list still holds the two points from
    // before, so finding it empty afterwards shows that a failed read clears it.
    tooMany.u32(3).f32(1).f32(2).f32(3);
    MemoryStream cut = tooMany.stream();
    EXPECT_LT(KzPose_Volume::readPoints(read, cut), 0);
    EXPECT_TRUE(read.empty());
    KzPose_Volume::Points copy;
    EXPECT_EQ(KzPose_Volume::copyPoints(copy, {{1, 1, 1}, {2, 2, 2}}), 2u);
    EXPECT_EQ(copy[1], (Vector3{2, 2, 2}));
}

TEST(WaypointTest, CameraModesComeFromTheNameSuffix)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"a.fixed", 1}, {"a.line", 2}, {"a.pair", 3}, {"a.flyer", 4}, {"a.Fixed", 0}, {"plain", 0}};
    for (const auto& [name, mode] : cases) {
        KzPose_Camera camera;
        camera.name = name;
        EXPECT_EQ(KzPose_Camera::modeFromName(camera), mode) << name;
    }
}

TEST(WaypointTest, HeightAboveAFanOfTriangles)
{
    KzPose_Volume square;
    // A flat square at height 0 whose centre is the origin; the triangles fan out from there, so
    // the spokes run along the diagonals to the corners.
    square.points = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const struct {
        Vector3 point;
        float height;
    } cases[] = {
        {{0.2f, 1, 0.5f}, 1.0f},  // inside, one above
        {{0.2f, 2, 0.5f}, -1.0f}, // too high: 2 * min
        {{3, 1, 0}, -1.0f},       // outside
        {{1, 1, 0}, -1.0f},       // over the outline
        {{0.5f, 1, 0.5f}, 1.0f},  // over a spoke between two triangles
        {{-0.37f, 1, 0.37f}, 1.0f}, // the same on another spoke, off the binary grid
        {{0, 1, 0}, 1.0f},        // over the centre, which every triangle shares
    };
    // Heights are accepted between -0.5 and 1.5, and a miss is reported as twice the lower bound,
    // -1.0, which lies outside that range and so cannot be mistaken for a real height.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(KzPose_Volume::heightAbove(square, c.point, -0.5f, 1.5f), c.height);
    // Without points there is no surface, and the answer is the same miss value, even though the
    // height 0 would be in range.
    EXPECT_FLOAT_EQ(KzPose_Volume::heightAbove(KzPose_Volume{}, {0, 0, 0}, -0.5f, 1.5f), -1.0f);
}

TEST(WaypointTest, CopyingAndTakingInstances)
{
    KzPose_Trigger a, b;
    a.size = {1, 2, 3};
    a.handle = 5;
    b.handle = 8;
    // A trigger's handle is not copied, and the target's own 8 is reset to 0 as well, so the copy
    // starts without an instance.
    a.copyTo(b);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.handle, 0u);

    KzPose_Particle p, q;
    p.handle = 6;
    p.resourceName = "smoke";
    p.copyTo(q);
    // A particle does copy its handle, so for the moment both waypoints refer to the same
    // instance.
    EXPECT_EQ(q.handle, 6u);
    EXPECT_EQ(q.resourceName, "smoke");
    // Taking the instance leaves it with one holder: the source drops to 0. The order matters, and
    // && guarantees that the call runs before the handles are compared.
    EXPECT_TRUE(q.takeInstance(p) && p.handle == 0 && q.handle == 6);

    KzPose_Volume v;
    Pose moved;
    moved.translation = {5, 5, 5};
    // A volume is described by its points alone, so setting a pose has no effect and the
    // translation stays at zero.
    v.setPose(moved);
    EXPECT_EQ(v.pose.translation, (Vector3{}));

    KzPose_Model m, n;
    m.handle = 3;
    m.animation = "walk";
    m.faceAnimation = "smile";
    m.copyTo(n);
    EXPECT_EQ(n.handle, 3u);
    EXPECT_EQ(n.animation, "walk");
    EXPECT_EQ(n.faceAnimation, ""); // the face animation is not copied
}

TEST(WaypointTest, ModelPlacementScalesTheAxesButNeverToZero)
{
    KzPose_Model m;
    m.pose.translation = {1, 2, 3};
    // The y size of 0 is replaced by 1, since a zero axis would flatten the model and leave a
    // rotation that cannot be inverted.
    m.size = {2, 0, 3};
    const Pose placed = m.placement();
    EXPECT_EQ(placed.rotation.row[0], (Vector3{2, 0, 0}));
    EXPECT_EQ(placed.rotation.row[1], (Vector3{0, 1, 0}));
    EXPECT_EQ(placed.rotation.row[2], (Vector3{0, 0, 3}));
    EXPECT_EQ(placed.translation, (Vector3{1, 2, 3}));
}

TEST(WaypointTest, AnimationGuessPrefersStandingWords)
{
    // The walk comes first in the list and the ".face" entry precedes the plain one, so taking the
    // first match would give the wrong answer in both cases.
    const NameList animations = {"guard_walk", "guard_stay.face", "guard_stay", "xguard_idle", "other_sit"};
    EXPECT_EQ(KzPose_Model::guessAnimation("guard", animations), "guard_stay");
    // The model name need not start the animation name: the "guard" inside "npc_guard01" is enough
    // to find the same one.
    EXPECT_EQ(KzPose_Model::guessAnimation("npc_guard01", animations), "guard_stay");
    EXPECT_EQ(KzPose_Model::guessAnimation("zzz", animations), "");
}

TEST(WaypointTest, XmlExportNamesItsNodes)
{
    XmlNode root("root");
    KzPose_Model m;
    m.name = "door";
    m.modelName = "door01";
    m.textureSet = 2;
    m.exportXml(root);
    // Volumes have no XML form, so this call must add nothing and the count below stays at 1.
    KzPose_Volume().exportXml(root);
    ASSERT_EQ(root.childCount(), 1u);
    const XmlNode& node = root.child(0);
    EXPECT_EQ(node.name(), "model");
    // Three rotation rows, the translation "c" and the size.
    ASSERT_EQ(node.childCount(), 5u);
    EXPECT_EQ(node.child(0).name(), "x");
    EXPECT_EQ(node.child(3).name(), "c");
    EXPECT_EQ(node.child(4).name(), "size");
    EXPECT_EQ(node.attributes()[0].name, "name");
    EXPECT_EQ(node.attributes()[4].value, "2");

    // Each kind's node, its attributes and children; particle and light names stay out.
    XmlNode kinds("root");
    KzPose_Point point;
    point.name = "p";
    point.pose.translation = {1, 2, 3};
    point.exportXml(kinds);
    KzPose_Trigger trigger;
    trigger.exportXml(kinds);
    KzPose_Camera camera;
    camera.limits[KzPose_Camera::LIMIT_LEFT][0] = 1.0f;
    camera.exportXml(kinds);
    KzPose_Particle particle;
    particle.resourceName = "smoke";
    particle.exportXml(kinds);
    KzPose_Light light;
    light.resourceName = "torch";
    light.exportXml(kinds);
    ASSERT_EQ(kinds.childCount(), 5u);
    // In the order the kinds were exported above. Cameras have no size node and so one child fewer
    // than the other sized kinds, and a point has none either.
    const struct {
        const char* node;
        size_t children;
        std::vector<std::string> attributes;
    } expected[] = {
        {"point", 4, {"name"}},
        {"trigger", 5, {"name"}},
        {"camera", 4, {"name", "limitLeft", "limitRight", "limitUp", "limitDown", "min_range", "max_range"}},
        {"particle", 5, {"name"}},
        {"light", 5, {"name"}},
    };
    for (size_t i = 0; i < 5; ++i) {
        const XmlNode& n = kinds.child(i);
        EXPECT_EQ(n.name(), expected[i].node);
        EXPECT_EQ(n.childCount(), expected[i].children) << expected[i].node;
        std::vector<std::string> names;
        for (const auto& attribute : n.attributes())
            names.push_back(attribute.name);
        EXPECT_EQ(names, expected[i].attributes) << expected[i].node;
    }
    const XmlNode& c = kinds.child(0).child(3);
    EXPECT_EQ(c.name(), "c");
    EXPECT_EQ(c.attributes()[0].name, "class");
    EXPECT_EQ(c.attributes()[0].value, "Vector");
    EXPECT_EQ(c.attributes()[3].value, "3.000000");
    // The camera's range was never set, so this is the default maximum.
    EXPECT_EQ(kinds.child(2).attributes()[6].value, "100.000000");
    EXPECT_EQ(kinds.child(1).child(4).name(), "size");
}

} // namespace
} // namespace qm
