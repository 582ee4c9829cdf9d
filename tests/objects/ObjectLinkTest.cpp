/*
 * Checks the link that makes one object follow another object or one of its bones. Setting a link
 * stores the target's id, a bone name and an offset pose; evaluating it looks the target up again,
 * takes the object's or bone's pose and applies the offset. The tests then cover the ways
 * evaluation fails, which differ in whether the link survives, and the saved record. Targets are
 * TestObjects, so visibility, pose and bones are whatever the test sets.
 */
#include "objects/ObjectLink.h"

#include "TestObjects.h"
#include "core/stream/MemoryStream.h"

#include <memory>

namespace qm::test {
namespace {

using ObjectLinkTest = RepositoryTest;

Pose translation(float x, float y, float z)
{
    Pose p;
    p.translation = {x, y, z};
    return p;
}

TEST_F(ObjectLinkTest, CombinesOffsetWithTheTargetPose)
{
    TestObject owner(GO_PARTICLE, "fire");
    TestObject target(GO_MODEL, "hero");
    target.visible = true;
    target.hasPose = true;
    target.pose = translation(10, 0, 0);
    target.pose.rotation.row[0] = {0, 1, 0}; // a quarter turn about z
    target.pose.rotation.row[1] = {-1, 0, 0};
    ASSERT_TRUE(owner.link().set(nullptr, &target, translation(1, 0, 0)));
    Pose out;
    ASSERT_TRUE(owner.link().evaluate(out));
    // The offset is turned by the target's rotation before its position is added: (1, 0, 0)
    // becomes row 0, (0, 1, 0), and adding (10, 0, 0) gives (10, 1, 0).
    EXPECT_EQ(out.translation, (Vector3{10, 1, 0}));
    EXPECT_EQ(out.rotation.row[0], (Vector3{0, 1, 0}));

    target.bones = {"spine", "head"};
    owner.link().set("head", &target, Pose{});
    ASSERT_TRUE(owner.link().evaluate(out));
    // "head" has index 1 and TestObject raises bone n by n + 1, so y is 0 + 2.
    EXPECT_EQ(out.translation, (Vector3{10, 2, 0})) << "bone 1's pose";
    owner.link().set("tail", &target, Pose{});
    ASSERT_TRUE(owner.link().evaluate(out)) << "an unknown bone falls back to the object";
    EXPECT_EQ(out.translation, (Vector3{10, 0, 0}));
}

TEST_F(ObjectLinkTest, DeletedTargetReleasesTheLinkOnce)
{
    TestObject owner(GO_LIGHT, "lamp");
    auto target = std::make_unique<TestObject>(GO_MODEL, "hero");
    owner.link().set("hand", target.get(), Pose{});
    target.reset();
    // Starts away from the default pose, to show that a failed evaluation resets the output.
    Pose out = translation(5, 5, 5);
    EXPECT_FALSE(owner.link().evaluate(out));
    EXPECT_EQ(out, Pose{});
    EXPECT_EQ(owner.link().target(), 0u);
    EXPECT_EQ(owner.link().bone(), "");
    // The target is 0 by now, so this call fails without adding a second log line.
    EXPECT_FALSE(owner.link().evaluate(out));
    EXPECT_EQ(log.texts(), std::vector<std::string>{
        "Can't evaluate linked object [lamp] position: Parent object deleted. Release link"});
}

TEST_F(ObjectLinkTest, InvisibleTargetKeepsTheLinkAndFailedPoseRemovesIt)
{
    TestObject owner(GO_SOUND, "step");
    TestObject target(GO_MODEL, "hero");
    owner.link().set(nullptr, &target, Pose{});
    Pose out;
    // TestObjects start invisible. That fails quietly and keeps the link, so it can work again
    // once the target is shown.
    EXPECT_FALSE(owner.link().evaluate(out));
    EXPECT_FALSE(owner.link().evaluate(out));
    EXPECT_EQ(owner.link().target(), 2u);
    EXPECT_TRUE(log.texts().empty());

    target.visible = true;
    // Visible now, but hasPose is false, so the base worldMatrix fails. It logs a report of its
    // own, which is why only the last text is compared.
    EXPECT_FALSE(owner.link().evaluate(out));
    EXPECT_EQ(owner.link().target(), 0u);
    EXPECT_EQ(log.texts().back(), "Can't link [step] to [hero] bone. Remove this link");
}

TEST_F(ObjectLinkTest, NullTargetReportsAndLongBonesAreCut)
{
    TestObject owner(GO_SOUND, "step");
    ASSERT_TRUE(owner.link().set(std::string(300, 'b').c_str(), nullptr, Pose{}));
    EXPECT_EQ(owner.link().target(), 0u);
    EXPECT_EQ(owner.link().bone().size(), 127u);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Game object error [NULL]: Memory broken in GameObject index access"});
}

TEST_F(ObjectLinkTest, RecordRoundTripsAndRefusesLongBoneNames)
{
    TestObject owner(GO_SOUND, "step");
    TestObject target(GO_MODEL, "hero");
    owner.link().set("head", &target, translation(1, 2, 3));
    MemoryStream stream;
    // Target id, twelve floats of offset pose, name length and the four letters of "head": 58
    // bytes.
    ASSERT_EQ(owner.link().write(stream), 4 + 48 + 2 + 4);
    EXPECT_EQ(stream.data()[0], 2);
    EXPECT_EQ(stream.data()[52], 4); // bone name length

    TestObject copy(GO_SOUND, "copy");
    stream.setPosition(0);
    ASSERT_EQ(copy.link().read(stream), 58);
    EXPECT_EQ(copy.link().target(), 2u);
    EXPECT_EQ(copy.link().bone(), "head");
    EXPECT_EQ(copy.link().offset(), translation(1, 2, 3));

    MemoryStream longBone;
    StreamWriter w(longBone);
    // 128 is one more than the longest bone name a link keeps.
    w.u32(2).zeros(48).u16(128);
    w.bytes(std::string(128, 'x').data(), 128);
    longBone.setPosition(0);
    EXPECT_LT(copy.link().read(longBone), 0);
    EXPECT_EQ(copy.link().bone(), "head") << "a refused record changes nothing";

    // 56 of the 58 bytes, so the record ends after "he".
    MemoryStream shortRecord(stream.data(), 56);
    EXPECT_LT(copy.link().read(shortRecord), 0);
}

} // namespace
} // namespace qm::test
