/*
 * Builds light records byte by byte, reads them through KzLight::readBinary and checks the light,
 * the returned byte count and the logged messages. lightRecord writes the part both light types
 * share, sizedRecord completes it for a given colour and size, and read runs the reader over the
 * bytes. A broken record gives a negative result, while one with values out of range is consumed
 * whole and gives no light. Further tests take lights built in memory through derived sizes,
 * allocation, cloning and XML export. The details level is static state of KzLight, so the test
 * that changes it also sets it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "SceneTestBytes.h"
#include "core/xml/XmlNode.h"
#include "platform/gfx/Records.h"
#include "render/texture/TextureHandle.h"
#include "scene/light/KzLight_DIRECT.h"
#include "scene/light/KzLight_POINT.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using test::Bytes;

// A light record from its offsets: header 84 bytes, names, base pose, sets, material, mode.
Bytes lightRecord(uint32_t type, uint32_t flags, std::string_view name)
{
    Bytes b;
    // The tests patch these bytes by offset: magic at 0, type at 4, colour at 8, 12 and 16, flags
    // at 20. The 60 zeros fill offsets 24 to 83.
    b.u32(0xAD90DA77).u32(type).f32(0.5f).f32(0.25f).f32(1.0f).u32(flags).zeros(60);
    b.name8(name).name8("hand").identityPose(1, 2, 3);
    // The four names are light sets 0 to 3, with set 1 left empty. The two ones after them are the
    // material (INTERIOR) and the mode (MODE_HOLLYWOOD).
    b.name8("dawn").name8("").name8("dusk").name8("night").u32(1).u32(1);
    return b;
}

// Passes on both outputs of the reader, and a test has to look at both: result is the byte count
// or negative, and the pointer can be set although result is negative.
std::unique_ptr<KzLight> read(const Bytes& bytes, int32_t& result)
{
    MemoryStream stream = bytes.stream();
    std::unique_ptr<KzLight> light;
    result = KzLight::readBinary(stream, light);
    return light;
}

TEST(LightDataTest, RecordsReadFieldByFieldAndTheShadowBitFollowsTheName)
{
    Bytes point = lightRecord(0, 0x0000'0213, "shadow_x"); // bits 0, 1, 4, 9 stored
    // The leading 1 announces a texture. Its name length of 5 counts the four letters of "mask"
    // and the closing zero byte.
    point.u8(1).u32(0).u32(1).u32(3).u8(1).u32(5).text("mask").u8(0); // the mask texture
    point.identityPose(4, 5, 6).f32(5.0f);
    int32_t result = 0;
    auto light = read(point, result);
    ASSERT_EQ(result, int32_t(point.data.size()));
    EXPECT_EQ(light->type(), KzLight::TYPE_POINT);
    EXPECT_EQ(light->flags, KzLight::FLAG_RANGE_LIMITED | KzLight::FLAG_SHADOW); // 0, 1, 9 cleared
    EXPECT_EQ(light->colour, (Vector3{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(light->bone, "hand");
    EXPECT_EQ(light->basePose.translation, (Vector3{1, 2, 3}));
    EXPECT_EQ(light->lightsets[3], "night");
    EXPECT_EQ(light->material, KzLight::INTERIOR);
    EXPECT_EQ(light->mode, KzLight::MODE_HOLLYWOOD);
    EXPECT_STREQ(light->texture(0).name(), "mask");
    EXPECT_EQ(light->pose().translation, (Vector3{4, 5, 6}));

    // Written again: the same bytes but the flags as held.
    MemoryStream out;
    EXPECT_EQ(KzLight::writeBinary(out, *light), result);
    Bytes expected = point;
    const uint32_t held = light->flags;
    // Flags sit after magic, type and three colour floats: 4 + 4 + 12 = 20. The reader changed the
    // stored 0x213, so the expected bytes need the held value before the two records can match.
    std::memcpy(&expected.data[20], &held, 4);
    EXPECT_EQ(test::bytesOf(out), expected.data);

    // Here the shadow bit is stored but the name starts with a capital S, and the bit is cleared.
    // The name therefore decides in both directions, and its case counts.
    Bytes capital = lightRecord(1, KzLight::FLAG_SHADOW, "Shadow_x");
    capital.u8(0).u8(0).f32(2).f32(10).identityPose();
    light = read(capital, result);
    ASSERT_EQ(result, int32_t(capital.data.size()));
    EXPECT_EQ(light->flags & KzLight::FLAG_SHADOW, 0u);
}

// A record that fails before its type is known gives no light and -1. Once the light exists, a
// later failure can return a negative result together with a partly read light.
TEST(LightDataTest, BrokenRecordsFail)
{
    test::LogCapture log;
    int32_t result = 0;
    Bytes type2 = lightRecord(2, 0, "l");
    EXPECT_EQ(read(type2, result), nullptr);
    EXPECT_EQ(result, -1);
    Bytes magic = lightRecord(0, 0, "l");
    magic.data[0] ^= 1;
    EXPECT_EQ(read(magic, result), nullptr);
    EXPECT_EQ(result, -1);
    Bytes noType; // the record ends inside the type: no light
    noType.u32(0xAD90DA77).u16(0);
    EXPECT_EQ(read(noType, result), nullptr);
    EXPECT_EQ(result, -1);
    Bytes longName = lightRecord(0, 0, std::string(128, 'n')); // beyond the 127 a name holds
    longName.u8(0).identityPose().f32(1);
    read(longName, result);
    EXPECT_EQ(result, -1);
    Bytes cut = lightRecord(0, 0, "l");
    cut.u8(0).identityPose(); // the radius is missing
    auto light = read(cut, result);
    EXPECT_LT(result, 0);
    EXPECT_NE(light, nullptr); // handed out: the caller deletes it
    Bytes emptyMask = lightRecord(0, 0, "l");
    // A length of 1 covers just the closing zero, so a texture is announced with an empty name.
    // The pose and radius still follow, which leaves the name as the cause of the failure.
    emptyMask.u8(1).u32(0).u32(1).u32(1).u8(0).u32(1).u8(0).identityPose().f32(1);
    read(emptyMask, result);
    EXPECT_LT(result, 0); // " Found empty texture handler!!!"
}

// A point light (radius) or a direct one (radius, then distance) with its colour.
Bytes sizedRecord(uint32_t type, std::string_view name, Vector3 colour, float radius, float distance = 1.0f)
{
    Bytes b = lightRecord(type, 0, name);
    std::memcpy(&b.data[8], &colour.x, 4);
    std::memcpy(&b.data[12], &colour.y, 4);
    std::memcpy(&b.data[16], &colour.z, 4);
    // The tails differ in order as well as length: a point light ends with pose and radius, a
    // direct light has a second leading byte, then radius, distance and pose. The distance
    // argument is ignored for a point light.
    if (type == KzLight::TYPE_POINT)
        return b.u8(0).identityPose().f32(radius);
    return b.u8(0).u8(0).f32(radius).f32(distance).identityPose();
}

// Colours lie within 0..10 and sizes within 0.001..100000, or the record is refused with the
// light's name: no negative or infinite range or colour reaches the device.
TEST(LightDataTest, ColoursAndSizesBeyondTheirRangesAreRefused)
{
    // Ordered comparisons with NaN are false, so a check written as "below the minimum or above
    // the maximum" would let it pass. The NaN rows guard against that form.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 white{1, 1, 1};
    // The last three rows lie exactly on the limits, which makes both ends inclusive: 0 and 10 for
    // colour, 0.001 and 100000 for sizes.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message; // null: read
    } cases[] = {
        {"radius -5", sizedRecord(0, "torch", white, -5.0f), "Light [torch]: radius out of range"},
        {"radius 0", sizedRecord(0, "torch", white, 0.0f), "Light [torch]: radius out of range"},
        {"radius 1e30", sizedRecord(0, "torch", white, 1e30f), "Light [torch]: radius out of range"},
        {"radius NaN", sizedRecord(0, "torch", white, nan), "Light [torch]: radius out of range"},
        {"colour 1e30", sizedRecord(0, "torch", {1e30f, 1, 1}, 2.0f), "Light [torch]: colour out of range"},
        {"colour negative", sizedRecord(0, "torch", {0, -0.5f, 0}, 2.0f), "Light [torch]: colour out of range"},
        {"colour NaN", sizedRecord(0, "torch", {0, 0, nan}, 2.0f), "Light [torch]: colour out of range"},
        {"distance 0", sizedRecord(1, "sun", white, 2.0f, 0.0f), "Light [sun]: distance out of range"},
        {"direct radius -1", sizedRecord(1, "sun", white, -1.0f, 10.0f), "Light [sun]: radius out of range"},
        {"the smallest", sizedRecord(0, "torch", {10, 0, 0}, 0.001f), nullptr},
        {"the largest", sizedRecord(0, "torch", {0, 0, 0}, 100000.0f), nullptr},
        {"direct at the bounds", sizedRecord(1, "sun", {10, 10, 10}, 100000.0f, 0.001f), nullptr},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps one record's messages out of the next. Comparing with a
        // one-element list below then also shows that nothing else was logged.
        test::LogCapture log;
        int32_t result = 0;
        const auto light = read(c.bytes, result);
        if (!c.message) {
            EXPECT_EQ(result, int32_t(c.bytes.data.size())) << c.what;
            EXPECT_TRUE(log.texts().empty()) << c.what;
            continue;
        }
        // Read whole and refused: the scene goes on with its next record.
        EXPECT_EQ(result, int32_t(c.bytes.data.size())) << c.what;
        EXPECT_EQ(light, nullptr) << c.what;
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.message}) << c.what;
    }
}

TEST(LightDataTest, DerivedFieldsFollowSizeAndDetails)
{
    KzLight_POINT point;
    point.setSize(5);
    EXPECT_FLOAT_EQ(point.size(), 5);
    EXPECT_FLOAT_EQ(point.inverseRange(), 0.2f);
    // At level 0 setSize doubles its argument: 5 becomes 10, and the inverse range and the bounds
    // follow the doubled value (1 / 10 = 0.1).
    KzLight::setDetailsLevel(0);
    point.setSize(5);
    EXPECT_FLOAT_EQ(point.size(), 10);
    EXPECT_FLOAT_EQ(point.inverseRange(), 0.1f);
    EXPECT_FLOAT_EQ(point.bounds().radius(), 10);
    // The level is shared by all lights of the process. Left at 0, it would double the sizes that
    // later tests set.
    KzLight::setDetailsLevel(2);

    KzLight_DIRECT direct;
    direct.setSize(2);
    direct.setDepth(10);
    // The projection maps the lit box to 0..1. Across, the factor is 1 / (2 * 2) = 0.25 with an
    // offset of 0.5, so x = -2 gives 0 and x = 2 gives 1. Along the depth it is 1 / 10 with no
    // offset.
    EXPECT_FLOAT_EQ(direct.projection().rotation.row[0].x, 0.25f);
    EXPECT_FLOAT_EQ(direct.projection().rotation.row[2].z, 0.1f);
    EXPECT_EQ(direct.projection().translation, (Vector3{0.5f, 0.5f, 0}));
    // The box starts at the light and reaches forward: centre 5 and half extent 5 along z cover 0
    // to 10. The cast to a reference throws if the bounds are of another kind.
    const auto& box = dynamic_cast<const IntersectionOBBox&>(direct.bounds());
    EXPECT_EQ(box.matrix().translation, (Vector3{0, 0, 5}));
    EXPECT_EQ(box.box().halfExtents, (Vector3{2, 2, 5}));

    gfx::Light device;
    direct.fillDeviceLight(device);
    EXPECT_EQ(device.type, gfx::LightType::Directional);
    EXPECT_EQ(device.range, std::numeric_limits<float>::max());
    // Without this flag the device range is the largest float; with it, the range is the depth of
    // 10. The diffuse colour is multiplied by 1.5, so 0.5 becomes 0.75.
    direct.flags |= KzLight::FLAG_RANGE_LIMITED;
    direct.colour = {1, 0.5f, 0};
    direct.fillDeviceLight(device);
    EXPECT_EQ(device.range, 10);
    EXPECT_FLOAT_EQ(device.diffuse.r, 1.5f);
    EXPECT_FLOAT_EQ(device.diffuse.g, 0.75f);
    EXPECT_EQ(device.attenuation0, 1.0f);
}

TEST(LightDataTest, AllocationIsCheckedAndClonesAreIndependent)
{
    test::LogCapture log;
    KzLight_POINT point;
    point.name = "torch";
    // Allocate and deallocate must alternate. A call out of turn returns false and logs the
    // light's name, and the refused second allocate leaves the light allocated, so the deallocate
    // after it succeeds.
    EXPECT_FALSE(point.deallocate());
    EXPECT_TRUE(point.allocate()); // no mask texture: nothing to load
    EXPECT_FALSE(point.allocate());
    EXPECT_TRUE(point.deallocate());
    const auto texts = log.texts();
    EXPECT_THAT(texts, ::testing::Contains("Can't deallocate light [torch]: allocate first"));
    EXPECT_THAT(texts, ::testing::Contains("Can't allocate light [torch]: Already allocated"));

    {
        // The inner scope runs the destructor while the light is still allocated, before the log
        // is checked. The destructor reports this instead of staying silent.
        KzLight_POINT still;
        still.name = "lamp";
        ASSERT_TRUE(still.allocate());
    }
    EXPECT_THAT(log.texts(), ::testing::Contains("Can't right delete light [lamp]: deallocate first"));

    point.setSize(3);
    auto copy = point.clone();
    EXPECT_EQ(copy->type(), KzLight::TYPE_POINT);
    EXPECT_EQ(copy->name, "torch");
    EXPECT_FLOAT_EQ(copy->size(), 3);
}

// Attributes and children are checked by index, so their order is part of the export format.
// Adding or moving one breaks these expectations even when the names stay the same.
TEST(LightDataTest, XmlExportNamesTheKind)
{
    XmlNode root("root");
    KzLight_DIRECT direct;
    direct.name = "sun";
    direct.material = KzLight::EXTERIOR;
    direct.writeXml(root);
    const XmlNode& light = root.child(0);
    EXPECT_EQ(light.name(), "light");
    EXPECT_EQ(light.attributes()[2].value, "Direct");
    EXPECT_EQ(light.attributes()[3].value, "Exterior");
    EXPECT_EQ(light.child(1).child(2).name(), "evening");
    EXPECT_EQ(light.child(2).name(), "data");
    EXPECT_EQ(light.child(2).child(0).name(), "pose");
    EXPECT_EQ(light.child(2).child(0).childCount(), 4u);
    EXPECT_EQ(light.child(2).attributes()[1].name, "distance");

    KzLight_POINT point;
    point.name = "torch";
    Pose at;
    at.translation = {1, 2, 3};
    point.setPose(at);
    point.setSize(4);
    point.mode = KzLight::MODE_HOLLYWOOD;
    point.lightsets[1] = "noon";
    // Each export appends one child to the same root, so this light is child 1, after the direct
    // one.
    point.writeXml(root);
    const XmlNode& p = root.child(1);
    EXPECT_EQ(p.attributes()[0].name, "id");
    EXPECT_EQ(p.attributes()[0].value, "torch");
    EXPECT_EQ(p.attributes()[2].value, "Point");
    EXPECT_EQ(p.attributes()[3].value, "Both");
    EXPECT_EQ(p.attributes()[4].value, "hollywood");
    EXPECT_EQ(p.child(0).name(), "diffuse");
    EXPECT_EQ(p.child(0).attributes()[0].value, "RGBColor");
    EXPECT_EQ(p.child(1).child(1).name(), "day");
    EXPECT_EQ(p.child(1).child(1).text(), "noon");
    const XmlNode& data = p.child(2);
    EXPECT_EQ(data.attributes()[0].name, "radius");
    // Numbers are written with six decimals. The attenuation is the inverse of the radius: 1 / 4 =
    // 0.250000.
    EXPECT_EQ(data.attributes()[0].value, "4.000000");
    EXPECT_EQ(data.attributes()[1].name, "attenuation");
    EXPECT_EQ(data.attributes()[1].value, "0.250000");
    EXPECT_EQ(data.child(0).name(), "position");
    EXPECT_EQ(data.child(0).attributes()[3].value, "3.000000");
}

} // namespace
} // namespace qm
