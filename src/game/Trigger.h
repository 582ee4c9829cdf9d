#pragma once

#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "physics/PhysicsTriggerEvents.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

class Scene;

// A box volume of a scene that tells the scripts when objects enter or leave it. Its game
// object name is the scene's name, ".", and its own name.
class Trigger : public GameObject, public PhysicsTriggerEvents, public PhysicsTriggerVolume {
public:
    static constexpr size_t kNameLimit = 127;
    static constexpr size_t kObjectNameLimit = 511;

    Trigger(Scene& scene, std::string_view ownName, std::string_view objectName, const Pose& pose,
            const Vector3& size);

    GameObjectKind kind() const override { return GO_TRIGGER; }
    uint32_t creationParameter() const override { return triggerType(); }
    const char* displayName() const override { return triggerName_.c_str(); }
    int32_t parentSceneId() const override;
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}

    virtual uint32_t triggerType() const = 0;
    virtual bool setEnabled(bool on) = 0;

    // Physics reports: the handler call is queued, then the count changes.
    void onObjectEnter(GameObject& object, GameObject& trigger) override;
    void onObjectLeave(GameObject& object, GameObject& trigger) override;
    Pose triggerWorldMatrix() const override { return pose_; }
    Vector3 triggerSize() const override { return size_; }

    // The object name of a trigger of that scene and own name.
    static std::string objectName(const Scene& scene, std::string_view ownName);

    Scene* scene() const { return scene_; }
    const std::string& triggerName() const { return triggerName_; }
    bool enabled() const { return enabled_; }
    int32_t inside() const { return inside_; }
    const Pose& pose() const { return pose_; }
    const Vector3& size() const { return size_; }

protected:
    // Enabled again while held: the bodies that came in meanwhile and are still inside get
    // their enter, once for each time they were counted.
    void enterHeld();

    Scene* scene_;
    bool enabled_ = false;
    Pose pose_;
    Vector3 size_;
    int32_t inside_ = 0;
    std::string triggerName_;
    // Disabled while its box still stands (its take-down waits for the frame's safe point):
    // reports count aside, in held_, and call no handler; enabled again before then, the
    // trigger takes the count back.
    bool holding_ = false;
    int32_t held_ = 0;
    // What came in (+) and went out (-) while held, by object handle: one entry an object.
    std::vector<std::pair<uint32_t, int32_t>> heldEnters_;

private:
    void noteHeld(GameObject& object, int32_t change);
};

} // namespace qm
