/*
 * Checks the binary form of physics model data against bytes laid out by hand, so that a reader
 * and a writer sharing the same mistake cannot pass together. Headers go through a memory stream
 * into KzPhysicsModelData, which reports the bytes consumed or a negative number on failure. Other
 * tests damage such a header, send a mesh and a joint through both streams and back, and look at
 * material lookup and the XML dump. A change to the stored layout has to be made in the
 * hand-written bytes too.
 */
#include "ByteBuilder.h"
#include "PhysicsTestFixture.h"
#include "support/LogCapture.h"

#include "core/stream/MemoryStream.h"
#include "core/xml/XmlDocument.h"
#include "physics/KzPhysicsDataJointTypes.h"
#include "platform/physics/Descs.h"

namespace qm::test {
namespace {

// One "controller" capsule "cap" with the surface "wood", no joints.
ByteBuilder capsuleHeader()
{
    // The number in each trailing comment is the byte offset where that line starts. Other tests
    // patch or cut the header at these offsets (4, 8, 16 and 150), so moving a field means
    // changing them as well.
    ByteBuilder b;
    b.u32(1);                                   // 0: rigit count
    b.u32(0xF07729A9).u32(1).u32(0x04);         // 4: magic, 8: type capsule, 12: flags
    b.u8(3).text("cap").u8(0);                  // 16: id, 20: no bone
    b.u32(1).u16(4).text("wood");               // 21: materials
    b.pose(0, 0.9f, 0).pose(0, 0, 0);           // 31: rigit-to-parent, 79: model-from-rigit
    b.u32(3).f32(70).f32(0.1f).f32(0.2f).f32(7); // 127: group, mass, dampings, max angular velocity
    b.f32(1.2f).f32(0.3f);                      // 147: height, then radius
    b.u32(0);                                   // 155: joint count
    return b;
}

int32_t readHeader(const std::vector<uint8_t>& bytes, KzPhysicsModelData& data)
{
    MemoryStream stream(bytes.data(), int32_t(bytes.size()));
    return data.readHeaderRecords(stream);
}

TEST(PhysicsModelData, GoldenHeaderReadsEveryFieldAndWritesBackTheSameBytes)
{
    const ByteBuilder golden = capsuleHeader();
    // Confirms the hand-counted length first, so a slip in the builder isn't mistaken for a fault
    // of the reader.
    ASSERT_EQ(golden.size(), 159u);
    KzPhysicsModelData data;
    ASSERT_EQ(readHeader(golden.bytes, data), 159);
    ASSERT_EQ(data.rigits.size(), 1u);
    const KzPhysicsRigit& rigit = *data.rigits[0];
    EXPECT_EQ(rigit.type(), RigitType::Capsule);
    EXPECT_EQ(rigit.flags, KzPhysicsRigit::CONTROLLER);
    EXPECT_EQ(rigit.id, "cap");
    EXPECT_EQ(rigit.bone, "");
    EXPECT_EQ(rigit.materials, std::vector<std::string>{"wood"});
    EXPECT_FLOAT_EQ(rigit.rigitToParent.translation.y, 0.9f);
    EXPECT_EQ(rigit.group, 3);
    EXPECT_FLOAT_EQ(rigit.mass, 70.0f);
    EXPECT_FLOAT_EQ(rigit.maxAngularVelocity, 7.0f);
    EXPECT_FLOAT_EQ(rigit.height(), 1.2f); // height first
    EXPECT_FLOAT_EQ(rigit.radius(), 0.3f);
    // Half the height plus the radius: 1.2 / 2 + 0.3 = 0.9.
    EXPECT_FLOAT_EQ(rigit.verticalOffset(), 0.9f);
    EXPECT_TRUE(data.joints.empty());
    MemoryStream written;
    ASSERT_EQ(data.writeHeader(written), 159);
    EXPECT_EQ(bytesOf(written), golden.bytes);
}

TEST(PhysicsModelData, EmptyModelLoads)
{
    KzPhysicsModelData data;
    // Two zero counts, for rigits and joints, are a complete header of 8 bytes and count as
    // success, unlike an empty stream.
    EXPECT_EQ(readHeader(ByteBuilder().u32(0).u32(0).bytes, data), 8);
    EXPECT_TRUE(data.rigits.empty());
}

TEST(PhysicsModelData, MalformedHeadersFail)
{
    // Offset 4 is the low byte of the first rigit's magic and offset 8 the low byte of its type,
    // which turns from 1 into 5.
    std::vector<uint8_t> badMagic = capsuleHeader().bytes;
    badMagic[4] ^= 1;
    std::vector<uint8_t> badType = capsuleHeader().bytes;
    badType[8] = 5;
    // No rigits and one joint of the unknown type 9. The zero bytes behind it leave plenty to
    // read, so the failure comes from the type and not from the end of the data.
    std::vector<uint8_t> badJoint = ByteBuilder().u32(0).u32(1).u32(0x00AF8111).u32(9).text(std::string(100, '\0')).bytes;
    // Claims 2147483647 rigits with no data behind the count, which has to fail cleanly.
    std::vector<uint8_t> hugeCount = ByteBuilder().u32(0x7fffffff).bytes;
    std::vector<uint8_t> truncated = capsuleHeader().bytes;
    // Cuts inside the height field, which occupies bytes 147 to 150.
    truncated.resize(150);
    LogCapture capture;
    for (const auto& bytes : {badMagic, badType, badJoint, hugeCount, truncated, std::vector<uint8_t>{}}) {
        KzPhysicsModelData data;
        EXPECT_LT(readHeader(bytes, data), 0);
    }
    const std::vector<std::string> texts = capture.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), " Invalid physics rigit type 5."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " Invalid physics joint type 9."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " Cant read actor count for physic model"), texts.end());
}

TEST(PhysicsModelData, LongNamesAreCutNotOverrun)
{
    ByteBuilder b = capsuleHeader();
    // Keeps the count, magic, type and flags, and replaces everything from the id on.
    std::vector<uint8_t> bytes(b.bytes.begin(), b.bytes.begin() + 16);
    ByteBuilder rest;
    // The stored lengths are 200 and 300, but 127 characters of each name are kept. The reader
    // still has to consume the full length, or it would take the next field from the middle of a
    // name.
    rest.u8(200).text(std::string(200, 'n')).u8(0).u32(1).u16(300).text(std::string(300, 'm'));
    rest.pose(0, 0, 0).pose(0, 0, 0).u32(4).f32(1).f32(0).f32(0).f32(0).f32(1).f32(1).u32(0);
    bytes.insert(bytes.end(), rest.bytes.begin(), rest.bytes.end());
    KzPhysicsModelData data;
    ASSERT_GT(readHeader(bytes, data), 0);
    EXPECT_EQ(data.rigits[0]->id, std::string(127, 'n'));
    EXPECT_EQ(data.rigits[0]->materials[0], std::string(127, 'm'));
}

TEST(PhysicsModelData, GeometryAndJointsRoundTrip)
{
    KzPhysicsModelData data;
    data.rigits.push_back(floorRigit("floor", 2, {"a", "b"}));
    auto joint = std::make_unique<KzPhysicsDataJoint_REVOLUTE>();
    joint->id = "hinge";
    joint->flags = KzPhysicsDataJoint::LIMIT_ENABLED | KzPhysicsDataJoint::BREAKABLE;
    joint->actors[1].element = 1;
    joint->actors[1].anchor = {1, 2, 3};
    joint->limitHigh.value = 0.5f;
    joint->motor.freeSpin = 1;
    joint->projectionAngle = 0.25f;
    data.joints.push_back(std::move(joint));
    MemoryStream header, geometry;
    ASSERT_GT(data.writeHeader(header), 0);
    // Vertex count, four vertices of 12 bytes, triangle count and two triangles of 20 bytes: 4 +
    // 48 + 4 + 40 = 96.
    ASSERT_EQ(data.writeData(geometry), 4 + 4 * 12 + 4 + 2 * 20);
    header.setPosition(0);
    geometry.setPosition(0);
    KzPhysicsModelData read;
    // The header comes first because it creates the rigits whose vertices and triangles readData
    // then fills.
    ASSERT_EQ(read.readHeaderRecords(header), header.size());
    ASSERT_EQ(read.readData(geometry, "floor"), geometry.size());
    const KzPhysicsRigit& floor = *read.rigits[0];
    EXPECT_EQ(floor.vertices.size(), 4u);
    EXPECT_EQ(floor.triangles[1].indices, (std::array<uint32_t, 3>{0, 3, 2}));
    EXPECT_EQ(floor.triangles[1].material, 1u);
    const auto& hinge = static_cast<const KzPhysicsDataJoint_REVOLUTE&>(*read.joints[0]);
    EXPECT_EQ(hinge.id, "hinge");
    EXPECT_EQ(hinge.actors[1].anchor, (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(hinge.limitHigh.value, 0.5f);
    EXPECT_EQ(hinge.motor.freeSpin, 1u);
    EXPECT_FLOAT_EQ(hinge.projectionAngle, 0.25f);
    phys::JointDesc desc;
    hinge.describe(desc);
    EXPECT_EQ(desc.type, phys::JointType::Revolute);
    // The joint was also stored as BREAKABLE. The exact comparison shows that this flag doesn't
    // leak into the type flags.
    EXPECT_EQ(desc.typeFlags, uint32_t(phys::RevoluteLimitEnabled));
    EXPECT_EQ(desc.projectionMode, phys::ProjectionMode::PointMinDist); // stored switch clear
}

TEST(PhysicsModelData, TriangleMaterialSlotsOutOfRangeUseTheFirst)
{
    auto floor = floorRigit("floor", 1, {"grass", "sand"});
    EXPECT_EQ(floor->materialOfSlot(1), "sand");
    // With two materials, slot 2 is the first one past the end, and uint32_t(-1) is the largest
    // possible slot, 4294967295. Both fall back to slot 0.
    EXPECT_EQ(floor->materialOfSlot(2), "grass");
    EXPECT_EQ(floor->materialOfSlot(uint32_t(-1)), "grass");
}

TEST(PhysicsModelData, XmlDumpNamesTypeGroupAndFlags)
{
    KzPhysicsModelData data;
    // Group 9 has no name, so the dump writes "invalid" for it instead of failing.
    data.rigits.push_back(boxRigit("crate", {1, 2, 3}, KzPhysicsRigit::STATIC | KzPhysicsRigit::TRIGGER, 9));
    XmlDocument document;
    data.writeXml(document.addRoot("physics"));
    const std::string xml = document.content();
    EXPECT_NE(xml.find("id='crate'"), std::string::npos);
    EXPECT_NE(xml.find("type='box'"), std::string::npos);
    EXPECT_NE(xml.find("mass='1.0000'"), std::string::npos);
    EXPECT_NE(xml.find("collision group='invalid'"), std::string::npos);
    EXPECT_NE(xml.find("<flag>static</flag>"), std::string::npos);
    EXPECT_NE(xml.find("<flag>trigger</flag>"), std::string::npos);
    EXPECT_NE(xml.find("y='2.000000'"), std::string::npos);
}

} // namespace
} // namespace qm::test
