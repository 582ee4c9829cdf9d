#pragma once

#include "core/math/Pose.h"
#include "model/KzModelData.h"
#include "objects/GameObject.h"
#include "render/texture/TextureHandle.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "script/ScriptHeldObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class KzModelSprite;
class Scene;
class Sprite;
class SpriteHost;

// The state of one element of a sprite: shown or not, its texture while registered.
struct SpriteElementState {
    static constexpr uint32_t kVisible = 1u << 0;
    static constexpr uint32_t kRegistered = 1u << 1;
    static constexpr uint32_t kShown = 1u << 2;

    uint32_t flags = 0;
    uint32_t index = 0;
    TextureHandle texture;
};

// The sprite game object (kind 11): a flat screen picture of named elements from a sprite
// model, drawn while the camera mode is "2d", with hide lists of scene objects and particles
// for the screen named like it. Scripts hold it as "Sprite".
class Sprite : public ScriptHeldObject<Sprite>, public ResourceUser {
public:
    static constexpr const char* kClassName = "Sprite";
    using Record = ResourceRecord<KzModelData>;

    static constexpr uint32_t kVisible = 1u << 1;
    static constexpr uint32_t kPushed = 1u << 13;

    // Null when the model's file is missing.
    static Sprite* createInScene(bool noName, Record& record, SpriteHost& host, Scene* scene, const char* name);
    ~Sprite() override;

    // Normalised pose; the element states when the model is a loaded sprite model. True.
    bool initialize(const Pose& pose);

    GameObjectKind kind() const override { return GO_SPRITE; }
    const char* displayName() const override { return instanceName_.c_str(); }
    const char* resourceUserName() const override { return instanceName_.c_str(); }
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override { return pop(false); }
    bool pop(bool force);
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool isHidden() const override { return !(flags_ & kVisible); }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override;

    // The loaded sprite model, else null.
    const KzModelSprite* model() const;
    // Index of the element of that name (lower-cased), -1 when none.
    int32_t findElement(const char* name) const;
    // 1 visible, 0 present but hidden (or no model), -1 no such element; null: any element.
    int32_t isElementVisible(const char* name) const;
    bool setVisible(bool visible);
    // Script "hide": the message, the flag and the pop, without the show side's update.
    void hide();
    void setElementVisible(SpriteElementState& element, bool visible);
    bool registerElement(SpriteElementState& element);
    bool unregisterElement(SpriteElementState& element, bool force);
    // The element's key or 0 / -1 / -2 (nothing, error, already drawn); draws it at its key.
    int32_t drawElement(SpriteElementState& element, int32_t pass, int32_t level);
    // The element's model name ("" without a model).
    std::string elementName(const SpriteElementState& element) const;

    // Hide lists: ids of models and particles hidden while this sprite's screen is current.
    std::vector<int32_t>& objectHideList() { return objectHide_; }
    std::vector<int32_t>& particleHideList() { return particleHide_; }
    // Adds the id when absent (hidden) or removes it (shown).
    static void setListed(std::vector<int32_t>& list, int32_t id, bool listed);

    std::vector<SpriteElementState>& elements() { return elements_; }
    const std::string& instanceName() const { return instanceName_; }
    Record& record() const { return record_; }
    SpriteHost& host() const { return host_; }
    Scene* scene() const { return scene_; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    const Pose& pose() const { return pose_; }

private:
    Sprite(Record& record, SpriteHost& host, Scene* scene, const char* name);
    void initElements();
    void releaseElements();

    Record& record_;
    SpriteHost& host_;
    Scene* scene_ = nullptr;
    std::string instanceName_;
    std::vector<int32_t> objectHide_;
    std::vector<int32_t> particleHide_;
    Pose pose_;
    Pose inversePose_;
    uint32_t flags_ = 0;
    std::vector<SpriteElementState> elements_;
};

} // namespace qm
