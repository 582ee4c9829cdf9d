/*
 * Lets a camera run in a test without the engine around it. Answers come from public fields the
 * test sets beforehand, while calls worth checking leave their trace in events, rayGroups,
 * clipPlane and clipCalls. The free camera, eye and smoother are real objects held here, so the
 * test and the camera work on the same state. setCommandsPlaying feeds back into commandsPlaying
 * as well as being recorded.
 */
#pragma once

#include "camera/CameraContext.h"
#include "camera/CameraEye.h"
#include "camera/CameraPoseSmoother.h"
#include "camera/CameraSettings.h"
#include "camera/FreeCamera.h"
#include "core/config/IniFile.h"
#include "objects/GameObject.h"
#include "scene/waypoint/KzPose.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::test {

// A camera context whose answers the test sets and which records the events it is asked
// to fire and the clip planes it is given.
class CameraTestContext : public CameraContext {
public:
    int32_t cameraMode() const override { return mode; }
    bool commandsPlaying() const override { return playing; }
    float configuredFieldOfView(bool playback) const override
    {
        // The qm:: prefix reaches the free function; the bare name would find this member. The
        // cast is needed because that function takes a non-const config and this method is const.
        return qm::configuredFieldOfView(const_cast<IniFile&>(config), playback);
    }
    FreeCamera* freeCamera() override { return &free; }
    CameraEye* cameraEye() override { return &eye; }
    CameraPoseSmoother* poseSmoother() override { return &smoother; }
    bool cursor(float& x, float& y) const override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    int32_t actionUnderCursor() override { return layer; }
    void fireWorldEvent(const char* name) override { events.push_back(name); }
    bool screenSpritePose(Pose& out) override
    {
        // Without a sprite, out is left untouched and the result is false.
        if (sprite)
            out = *sprite;
        return sprite.has_value();
    }
    void setCommandsPlaying(bool on) override
    {
        playing = on;
        // Noted on every call, even when the state does not change.
        events.push_back(on ? "playing" : "stopped");
    }
    GameObject* findLinkObject(const char* name) override
    {
        for (GameObject* object : objects)
            if (std::string(object->name()) == name)
                return object;
        return nullptr;
    }
    size_t waypointCount() const override { return waypoints.size(); }
    const KzPose* waypointAt(size_t index) const override
    {
        return index < waypoints.size() ? waypoints[index].get() : nullptr;
    }
    const KzPose* findWaypoint(const char* name) const override
    {
        for (const auto& waypoint : waypoints)
            if (waypoint->name == name)
                return waypoint.get();
        return nullptr;
    }
    const char* cameraMask() const override { return mask.c_str(); }
    bool mainCharacter(CameraSubject& out) override
    {
        if (subject)
            out = *subject;
        return subject.has_value();
    }
    StillFrameOverlay* overlay() override { return stillFrames; }
    bool raycastClosest(const Vector3&, const Vector3&, float distance, uint32_t groups, float& hit) override
    {
        // The groups are kept even when there is no physics. hit is the nearer of occluder and the
        // ray's length: with a ray of 10, an occluder at 5 gives 5 and the default 1e9 gives 10,
        // an open view. The result tells whether physics exists, not whether something was hit.
        rayGroups = groups;
        hit = occluder < distance ? occluder : distance;
        return hasPhysics;
    }
    float nearObjectDistance() const override { return near; }
    void setClipPlane(const float* plane) override
    {
        // Copies the four floats, so the test can look at them after the caller's array is gone. A
        // null plane clears the record but still counts as a call.
        clipPlane = plane ? std::optional<std::vector<float>>(std::vector<float>(plane, plane + 4)) : std::nullopt;
        clipCalls++;
    }
    void logScriptErrorHeader() override { events.push_back("trace"); }

    IniFile config;
    int32_t mode = 0;
    bool playing = false;
    FreeCamera free;
    CameraEye eye;
    CameraPoseSmoother smoother;
    // The default cursor is the centre of the 1024 x 768 screen.
    float cursorX = 512.0f;
    float cursorY = 384.0f;
    int32_t layer = -1;
    std::vector<std::string> events;
    std::optional<Pose> sprite;
    // Not owned: the objects must outlive their use through findLinkObject.
    std::vector<GameObject*> objects;
    // In the set's order: tests add them sorted by name.
    std::vector<std::unique_ptr<KzPose>> waypoints;
    std::string mask;
    std::optional<CameraSubject> subject;
    StillFrameOverlay* stillFrames = nullptr;
    bool hasPhysics = false;
    float occluder = 1e9f;
    uint32_t rayGroups = 0;
    float near = 3000.0f;
    std::optional<std::vector<float>> clipPlane;
    int clipCalls = 0;
};

} // namespace qm::test
