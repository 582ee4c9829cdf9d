#pragma once

#include "objects/GameObjectKind.h"
#include "scene/members/SceneMemberList.h"
#include "scene/parts/SceneTriggersPart.h"

namespace qm {

class Scene;

// The triggers of a scene, by handle. Seam until triggers are built: none is ever added,
// but the list is pushed, popped, released and saved as the scene expects.
class TriggersCore final : public SceneTriggersPart {
public:
    explicit TriggersCore(Scene& scene) : scene_(scene) {}
    ~TriggersCore() override;

    GameObject* find(const char* name) const override { return triggers_.find(name); }
    bool pushAll() override;
    bool popAll() override;
    void release() override;
    // A u32 count, then the handles.
    int32_t write(DataStream& stream) const override { return triggers_.write(stream); }
    int32_t read(DataStream& stream) override { return triggers_.read(stream); }

    Scene& scene() const { return scene_; }
    SceneMemberList& triggers() { return triggers_; }

private:
    Scene& scene_;
    SceneMemberList triggers_{(1u << GO_TRIGGER) | (1u << GO_PHYSICS_TRIGGER)};
};

} // namespace qm
