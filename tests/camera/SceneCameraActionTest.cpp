// Model action points offered to the scene camera: the frustum, occlusion, the nearest to
// the cursor or screen centre, and the world events of the point under the cursor.
#include "CameraTestContext.h"
#include "ModelObjectFixture.h"
#include "camera/SceneCamera.h"
#include "core/time/FrameTimeStep.h"
#include "core/util/CameraModeTable.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class SceneCameraActionTest : public ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        scene = std::make_unique<Scene>("yard");
        camera = std::make_unique<SceneCamera>(*scene, "main", &context);
        camera->reset(90.0f);
        Pose pose;
        pose.translation = {0.0f, 0.0f, 10.0f};
        camera->setPose(pose);
        context.mode = CAMERA_MOVIE; // no cursor tests, the pose stays
    }
    void TearDown() override
    {
        camera.reset();
        scene.reset();
        ModelObjectFixture::TearDown();
    }

    // A model with one action point at each of the given places.
    Model& withPoints(const char* name, std::initializer_list<Vector3> points)
    {
        Model& m = place(chest(), name);
        auto& zones = m.actions().zones;
        zones.resize(points.size());
        size_t i = 0;
        for (const Vector3& p : points)
            zones[i++].point = p;
        return m;
    }
    static uint32_t action(const Model& m, int32_t zone) { return makeObjectHandle(&m) | (uint32_t(zone) << 24); }

    CameraTestContext context;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneCamera> camera;
};

TEST_F(SceneCameraActionTest, TheNearestPointInViewBecomesTheCandidateTheLaterOnATie)
{
    Model& a = withPoints("a", {{1.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}});
    Model& b = withPoints("b", {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}});
    camera->testActionPoint(a, 1); // outside the frustum
    EXPECT_EQ(camera->actionCandidate(), 0u);
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(a, 0));
    camera->testActionPoint(b, 0); // as far from the centre: the later wins
    EXPECT_EQ(camera->actionCandidate(), action(b, 0));
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(a, 0));
    camera->testActionPoint(b, 1); // nearer
    EXPECT_EQ(camera->actionCandidate(), action(b, 1));
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(b, 1));
    camera->testActionPoint(a, 7); // no such zone
    EXPECT_EQ(camera->actionCandidate(), action(b, 1));
    // A candidate whose zone is gone counts as none.
    b.actions().zones.clear();
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(a, 0));
}

TEST_F(SceneCameraActionTest, WithCursorTestsTheCursorCountsAndTheFrustumDoesNot)
{
    context.mode = CAMERA_2D;
    context.cursorX = 768.0f; // over (5, 0, 0)
    Model& a = withPoints("a", {{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}});
    camera->testActionPoint(a, 2); // behind the camera
    EXPECT_EQ(camera->actionCandidate(), action(a, 2));
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(a, 0));
    camera->testActionPoint(a, 1);
    EXPECT_EQ(camera->actionCandidate(), action(a, 1));
    float offset[4];
    ASSERT_TRUE(camera->actionPointOffset(0, offset, a, true));
    EXPECT_EQ(offset[2], -10.0f);
    EXPECT_NEAR(offset[3], 256.0f * 256.0f, 0.5f);
}

TEST_F(SceneCameraActionTest, AHiddenPointIsNoCandidate)
{
    Model& a = withPoints("a", {{0.0f, 0.0f, 0.0f}});
    context.hasPhysics = true;
    context.occluder = 9.6f; // within half a unit of the point: still seen
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), action(a, 0));
    EXPECT_EQ(context.rayGroups, 153u);
    camera->update(FrameTimeStep{});
    context.occluder = 5.0f;
    camera->testActionPoint(a, 0);
    EXPECT_EQ(camera->actionCandidate(), 0u);
}

TEST_F(SceneCameraActionTest, TheUpdateFiresOverAndOutAsTheCandidateChanges)
{
    Model& a = withPoints("a", {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}});
    camera->testActionPoint(a, 0);
    camera->update(FrameTimeStep{});
    EXPECT_EQ(context.events, (std::vector<std::string>{"onActionOver"}));
    EXPECT_EQ(camera->actionOver(), action(a, 0));
    EXPECT_EQ(camera->actionCandidate(), 0u);
    // The point over stays chosen against a farther one.
    camera->testActionPoint(a, 1);
    EXPECT_EQ(camera->actionCandidate(), 0u);
    camera->testActionPoint(a, 0);
    camera->update(FrameTimeStep{});
    EXPECT_EQ(context.events.size(), 1u);
    context.events.clear();
    camera->update(FrameTimeStep{});
    EXPECT_EQ(context.events, (std::vector<std::string>{"onActionOut"}));
    EXPECT_EQ(camera->actionOver(), 0u);
}

} // namespace
} // namespace qm::test
