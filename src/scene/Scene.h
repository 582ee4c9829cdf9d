#pragma once

#include "audio/SoundScene.h"
#include "objects/GameObject.h"
#include "script/TimerCore.h"

#include <array>
#include <vector>

namespace qm {

class PhysicsScene;
class SoundPackages;

// The game object of one loaded location. Seam: owns its timers and its sounds (one list
// per channel) and refers to a physics scene by handle; its updates only drive its sounds.
class Scene : public GameObject, public SoundScene {
public:
    explicit Scene(std::string_view name, ScriptHost* host = nullptr) : GameObject(name), timers_(host) {}

    GameObjectKind kind() const override { return GO_SCENE; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    // Its sounds join and leave their sources' instances with the scene.
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override;

    // The scene's sounds, under the sound lock. Creation pushes the sound; deletion is
    // refused while the sound runs one of its own handlers.
    Sound* createSound(SoundPackages& packages, int32_t channel, const char* name, const char* soundName,
                       uint32_t flags);
    // A sound made for a save game joins the scene's list and its source's instances.
    bool adoptSound(Sound* sound, int32_t channel);
    bool deleteSound(int32_t channel, const char* name);
    const std::vector<Sound*>& sounds(int32_t channel) const;

    bool refreshPlayingSounds(bool skip) override;
    Sound* findSound(const char* name, int32_t channel) override;
    // Waypoints come with the scene data; none yet.
    bool findWaypoint(const char*, Vector3&) override { return false; }

    // The scene's timers, once per frame after the global ones.
    void updateTimers(const FrameTimeStep& step);
    TimerCore& timers() { return timers_; }
    // The physics scene its handle names, or null.
    PhysicsScene* physicsScene() const;
    void setPhysicsSceneHandle(uint32_t handle) { physicsSceneHandle_ = handle; }

private:
    bool deleteSoundAt(int32_t channel, size_t index);
    void deleteDoneSounds();

    TimerCore timers_;
    std::array<std::vector<Sound*>, 4> sounds_;
    uint32_t physicsSceneHandle_ = 0;
};

} // namespace qm
