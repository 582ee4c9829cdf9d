/*
 * Checks how the physics system makes, keeps and releases its SDK, and how its stack of scenes
 * guards against wrong pushes and pops. The fixture has already created an SDK scene, so an SDK is
 * there when each test begins. Failures are judged by both the return value and the exact log
 * text.
 */
#include "PhysicsTestFixture.h"

#include "physics/SurfaceDataManager.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"

namespace qm::test {
namespace {

using PhysicsSystem_ = PhysicsTestFixture;

TEST_F(PhysicsSystem_, SdkIsMadeOnceWithTheGameParameters)
{
    phys::Sdk* sdk = system->getSdk();
    ASSERT_NE(sdk, nullptr);
    EXPECT_FLOAT_EQ(sdk->getParameter(1), 0.0025f);
    EXPECT_FLOAT_EQ(sdk->getParameter(8), 0.0f);
    for (int32_t parameter : {39, 33, 34, 9, 37, 47, 48})
        EXPECT_FLOAT_EQ(sdk->getParameter(parameter), 1.0f) << parameter;
    // A marker value: setting the parameters a second time would put 0.0025 back.
    sdk->setParameter(1, 0.5f);
    EXPECT_EQ(system->getSdk(), sdk);
    EXPECT_FLOAT_EQ(sdk->getParameter(1), 0.5f); // not set again
}

TEST_F(PhysicsSystem_, UnknownBackendLeavesEveryOperationFailing)
{
    // A second system beside the fixture's, so the failing backend does not touch the shared
    // scene.
    PhysicsSystem broken(db, context, "none");
    EXPECT_EQ(broken.getSdk(), nullptr);
    EXPECT_TRUE(logged("Cannot create Physics SDK handler Error[00000001]: [Unable to find the PhysX libraries. The "
                       "PhysX drivers are not installed correctly.]"));
    EXPECT_TRUE(logged(" Physics SDK not INITIALIZIZED"));
    // Made from a name and not from a game scene, which is why the message calls it unlinked.
    PhysicsScene orphan("orphan", &broken);
    EXPECT_FALSE(orphan.createNxScene(true, false));
    EXPECT_TRUE(logged(" Can't create physics scene [Unlinked physics scene]: Physics SDK ERROR"));
}

TEST_F(PhysicsSystem_, SceneStackRefusesTwiceAndUnregistered)
{
    EXPECT_FALSE(scene->pop());
    EXPECT_TRUE(logged("Can't pop physics scene [yard] from stack: register first"));
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(system->sceneStack(), std::vector<uint32_t>{uint32_t(scene->id())});
    EXPECT_FALSE(scene->push());
    EXPECT_TRUE(logged("Physics scene [yard] already registered"));
    // Goes past the scene's own check to reach the system's, which has a different message.
    EXPECT_FALSE(system->pushScene(*scene));
    EXPECT_TRUE(logged("Can't push physics scene [yard] on stack: already registered"));
    ASSERT_TRUE(scene->pop());
    EXPECT_TRUE(system->sceneStack().empty());
}

TEST_F(PhysicsSystem_, ReleasingTheSdkWithAPushedSceneWarnsAndDropsItsPointers)
{
    ASSERT_TRUE(scene->push());
    ASSERT_NE(scene->nxScene(), nullptr);
    // False reports the scene still on the stack; the SDK is released all the same.
    EXPECT_FALSE(system->releaseSdk());
    EXPECT_TRUE(logged(" Not all physics scenes released for scene manager"));
    EXPECT_FALSE(system->hasSdk());
    EXPECT_EQ(scene->nxScene(), nullptr); // nothing points into the released SDK
    EXPECT_EQ(system->surfaces().count(), 0u);
    // A new SDK comes on demand.
    EXPECT_TRUE(scene->createNxScene(true, false));
}

} // namespace
} // namespace qm::test
