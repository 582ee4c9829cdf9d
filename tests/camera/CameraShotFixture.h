#pragma once

#include "CameraTestContext.h"
#include "RecordingOverlay.h"
#include "camera/CameraCommandList.h"
#include "camera/SceneCamera.h"
#include "core/time/FrameTimeStep.h"
#include "core/util/CameraModeTable.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace qm::test {

// A camera waypoint at the position viewing along view (stored in +Z, as waypoints keep it).
inline std::unique_ptr<KzPose_Camera> cameraWaypoint(const std::string& name, const Vector3& position,
                                                     const Vector3& view = {0.0f, 0.0f, -1.0f})
{
    auto waypoint = std::make_unique<KzPose_Camera>();
    waypoint->name = name;
    const Vector3 z = normalize(view);
    const Vector3 x = normalize(cross(z, {0.0f, 1.0f, 0.0f}));
    waypoint->pose.rotation = Matrix3{{x, cross(x, z), z}};
    waypoint->pose.translation = position;
    return waypoint;
}

// A scene camera in mode Movie (its own pose) at the origin looking down -Z, with a
// recording overlay; the test steps it frame by frame.
class CameraShotFixture : public ::testing::Test {
protected:
    CameraShotFixture()
    {
        ObjectRepository::setCurrent(&repository);
        context.mode = CAMERA_MOVIE;
        context.stillFrames = &overlay;
        camera = std::make_unique<SceneCamera>(scene, "default", &context);
        camera->setPose(Pose{});
        log.emplace();
    }
    ~CameraShotFixture() override
    {
        camera.reset();
        ObjectRepository::setCurrent(nullptr);
    }

    void addCamera(const std::string& name, const Vector3& position, const Vector3& view = {0.0f, 0.0f, -1.0f})
    {
        context.waypoints.push_back(cameraWaypoint(name, position, view));
        std::sort(context.waypoints.begin(), context.waypoints.end(),
                  [](const auto& a, const auto& b) { return a->name < b->name; });
    }

    bool play(const char* text)
    {
        CameraCommandList list;
        return list.compile(text) && camera->blender().play(list, now);
    }

    // Frames of dt seconds up to the time t.
    void runTo(double t, double dt = 0.125)
    {
        while (now + 1e-9 < t) {
            FrameTimeStep step;
            step.real.step = step.game.step = step.world.step = dt;
            now += dt;
            step.real.time = step.game.time = step.world.time = now;
            camera->update(step);
        }
    }

    Vector3 position() const { return camera->cameraPose().translation; }

    LogCapture setupLog;
    // What the test itself makes the camera log.
    std::optional<LogCapture> log;
    ObjectRepository repository;
    Scene scene{"yard"};
    CameraTestContext context;
    RecordingOverlay overlay;
    std::unique_ptr<SceneCamera> camera;
    double now = 0.0;
};

inline float distance(const Vector3& a, const Vector3& b)
{
    return length(a - b);
}

} // namespace qm::test
