#pragma once

#include "objects/GameObjectKind.h"
#include "scene/members/SceneMemberList.h"
#include "scene/parts/SceneTriggersPart.h"

namespace qm {

class Scene;
class Trigger;

// The triggers of a scene, by handle: made from the scene's trigger waypoints, found by
// their own names, pushed, popped, released and saved with the scene.
class TriggersCore final : public SceneTriggersPart {
public:
    explicit TriggersCore(Scene& scene) : scene_(scene) {}
    ~TriggersCore() override;

    GameObject* find(const char* name) const override;
    // Index of the trigger of that own name (byte compare), -1 when none.
    int32_t indexOf(const char* name) const;
    uint32_t addStatic(const KzPose_Trigger& waypoint) override;
    bool remove(GameObject& trigger) override;
    bool pushAll() override;
    bool popAll() override;
    void release() override;
    // A u32 count, then the handles.
    int32_t write(DataStream& stream) const override { return triggers_.write(stream); }
    int32_t read(DataStream& stream) override { return triggers_.read(stream); }

    Scene& scene() const { return scene_; }
    SceneMemberList& triggers() { return triggers_; }

private:
    Trigger* at(size_t index) const;

    Scene& scene_;
    SceneMemberList triggers_{1u << GO_TRIGGER};
};

} // namespace qm
