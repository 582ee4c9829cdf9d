/*
 * Checks object handles, 32-bit words with an object id in the low 24 bits and a byte for the
 * holder's own use at the top. Each test gets an empty repository from the shared fixture, so the
 * first object made has id 1 and the second id 2. Resolving drops the top byte, finds the slot of
 * the id and reads the object there. The last tests cover what a plain game object answers and how
 * long its name may be.
 */
#include "objects/ObjectHandle.h"

#include "TestObjects.h"

#include <memory>

namespace qm::test {
namespace {

using ObjectHandleTest = RepositoryTest;

TEST_F(ObjectHandleTest, ResolvesOnlyLiveIdsInRange)
{
    auto a = std::make_unique<TestObject>(GO_MODEL, "a");
    auto b = std::make_unique<TestObject>(GO_MODEL, "b");
    const uint32_t aHandle = makeObjectHandle(a.get()) | 0x7f000000u;
    EXPECT_EQ(resolveObjectHandle(aHandle), a.get()) << "the holder's byte is ignored";
    EXPECT_EQ(resolveObjectHandle(2), b.get());

    struct Case { uint32_t handle; const char* what; };
    for (const Case c : {Case{0, "no object"}, Case{0xff000000u, "holder bits only"}, Case{3, "beyond the slots"},
             Case{0x00ffffffu, "largest id"}}) {
        EXPECT_EQ(resolveObjectHandle(c.handle), nullptr) << c.what;
        // Bad handles share the slot reference that handle 0 gets. It reads as null, so the
        // reference can be read even for an id beyond the slots.
        EXPECT_EQ(&objectSlotFromHandle(c.handle), &objectSlotFromHandle(0)) << c.what;
        EXPECT_EQ(objectSlotFromHandle(c.handle), nullptr) << c.what;
    }
    EXPECT_EQ(objectSlotFromHandle(aHandle), a.get());

    a.reset();
    EXPECT_EQ(resolveObjectHandle(aHandle), nullptr) << "a freed slot";
}

TEST_F(ObjectHandleTest, SettingClearsTheWordAndNullObjectsReport)
{
    TestObject a(GO_MODEL, "a");
    TestObject b(GO_MODEL, "b");
    // Starts with a holder byte and another id, to show that setting replaces the whole word: the
    // result is 2, not 0xab000002.
    uint32_t handle = 0xab000007u;
    setObjectHandle(&b, handle);
    EXPECT_EQ(handle, 2u);
    EXPECT_FALSE(objectHandleDiffers(&b, handle | 0xff000000u));
    EXPECT_TRUE(objectHandleDiffers(&a, handle));

    setObjectHandle(nullptr, handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(objectHandleDiffers(nullptr, 0));
    EXPECT_EQ(objectId(nullptr), 0);
    const std::vector<std::string> texts = log.texts();
    // One report for each of the three calls above that were given a null object.
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& text : texts)
        EXPECT_EQ(text, "Game object error [NULL]: Memory broken in GameObject index access");
}

TEST_F(ObjectHandleTest, BaseObjectHasNoPoseOrBones)
{
    TestObject a(GO_PARTICLE, "smoke");
    Pose pose;
    EXPECT_FALSE(a.worldMatrix(pose));
    // The qualified call skips TestObject's override, which would answer true.
    EXPECT_FALSE(a.GameObject::boneWorldMatrix(0, pose));
    EXPECT_EQ(a.GameObject::boneIndex("head"), -1);
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(a.validate());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
        "Game object error [smoke]: object [smoke] not support world position property",
        "Game object error [smoke]: object [smoke] not support world BONE position property",
        "Game object error [smoke]: object [smoke] not support BONE link property. Can't link to bone [head]",
    }));
}

TEST_F(ObjectHandleTest, NamesAreCutTo127Characters)
{
    TestObject a(GO_MODEL, std::string(200, 'n'));
    EXPECT_EQ(std::string(a.name()), std::string(127, 'n'));
}

} // namespace
} // namespace qm::test
