#include "camera/SceneCamera.h"
#include "core/volume/IntersectionSphere.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

// A camera at (0, 0, 10) looking down minus z with a horizontal field of view of 90 degrees:
// x scale 1, y scale 1.25.
class SceneCameraTest : public ::testing::Test {
protected:
    SceneCameraTest()
    {
        ObjectRepository::setCurrent(&repository);
        camera.reset(90.0f);
        Pose pose;
        pose.translation = {0.0f, 0.0f, 10.0f};
        camera.setPose(pose);
    }
    ~SceneCameraTest() override { ObjectRepository::setCurrent(nullptr); }

    ObjectRepository repository;
    Scene scene{"yard"};
    SceneCamera camera{scene, "main"};
};

TEST_F(SceneCameraTest, PointsProjectOntoTheVirtualScreen)
{
    struct Case {
        Vector3 point;
        float x;
        float y;
    };
    for (const Case& c : {Case{{0, 0, 0}, 512.0f, 384.0f}, Case{{5, 0, 0}, 512.0f + 256.0f, 384.0f},
                          Case{{0, 8, 0}, 512.0f, 0.0f}, Case{{0, 0, 20}, 20512.0f, 20384.0f}}) {
        const Vector3 p = camera.projectToScreen(c.point);
        EXPECT_NEAR(p.x, c.x, 0.01f) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(p.y, c.y, 0.01f) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST_F(SceneCameraTest, AScreenPointGivesTheRayThroughIt)
{
    Vector3 origin, direction;
    camera.screenToRay(512.0f, 384.0f, origin, direction);
    EXPECT_EQ(origin, (Vector3{0.0f, 0.0f, 10.0f}));
    EXPECT_NEAR(direction.z, -1.0f, 1e-5f);
    camera.screenToRay(512.0f + 384.0f, 384.0f, origin, direction);
    const Vector3 back = camera.projectToScreen(origin + direction * 10.0f);
    EXPECT_NEAR(back.x, 512.0f + 384.0f, 0.01f);
}

TEST_F(SceneCameraTest, VolumesAreNearAndInViewOnlyInFront)
{
    IntersectionSphere sphere;
    Pose at;
    at.translation = {0.0f, 0.0f, 0.0f};
    sphere.setMatrixAndSize(at, 1.0f);
    EXPECT_TRUE(camera.isWithinDistance(sphere));
    EXPECT_TRUE(camera.inViewVolume(sphere));
    at.translation = {0.0f, 0.0f, 20.0f};
    sphere.setMatrixAndSize(at, 1.0f);
    EXPECT_FALSE(camera.inViewVolume(sphere));
    at.translation = {0.0f, 0.0f, -5000.0f};
    sphere.setMatrixAndSize(at, 1.0f);
    EXPECT_FALSE(camera.isWithinDistance(sphere));
    EXPECT_FALSE(camera.inViewVolume(sphere));
    camera.setViewVolume(6000.0f, 0.0f);
    EXPECT_TRUE(camera.inViewVolume(sphere));
    camera.updateViewVolume();
    EXPECT_FALSE(camera.inViewVolume(sphere));
}

} // namespace
} // namespace qm
