#pragma once

#include "objects/GameObject.h"

#include <string>

namespace qm {

class Scene;

// A dialog of a scene: one label of a dialog resource played with the scene's models.
// Seam until the dialog player is built: the state the scene reads, no phrases.
class Dialog : public GameObject {
public:
    static constexpr uint32_t kPushed = 0x1;

    Dialog(Scene& scene, std::string_view dataName, std::string_view label);

    GameObjectKind kind() const override { return GO_DIALOG; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return sceneId_; }
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}

    // The phrase playing, negative when the dialog does not play.
    int32_t playState() const { return phrase_; }
    bool isPushed() const { return (flags_ & kPushed) != 0; }
    // The object an alias of the dialog stands for; 0 while no alias is bound.
    int32_t resolveAlias(const char* alias);
    // Where a model of the dialog looks; false when the dialog gives it no target.
    bool aimTransform(int32_t objectId, Pose& out);

private:
    int32_t sceneId_;
    int32_t phrase_ = -1;
    uint32_t flags_ = 0;
};

} // namespace qm
