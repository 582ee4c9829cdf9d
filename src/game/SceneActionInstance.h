#pragma once

#include "game/KzSceneActionData.h"
#include "resources/manager/ResourceUser.h"
#include "scene/parts/SceneActionsPart.h"

#include <string>

namespace qm {

class Scene;
class ScreenActionContext;

// The screen actions of one scene: its screen-action record and the current screen.
class SceneActionInstance final : public SceneActionsPart, public ResourceUser {
public:
    static constexpr uint32_t kPushed = 1u << 1;
    static constexpr uint32_t kShow = 1u << 2;
    static constexpr uint32_t kDrawing = 1u << 3;
    static constexpr uint32_t kDrawingOff = 1u << 4;

    // Without a record the scene has no screens; without a context no action is active.
    SceneActionInstance(Scene& scene, KzSceneActionData::Record* record = nullptr,
                        ScreenActionContext* context = nullptr);

    bool push() override;
    bool pop() override;
    bool pushed() const override { return (flags_ & kPushed) != 0; }
    const char* currentScreen() const override { return screen_.c_str(); }
    int32_t hitTest(int32_t x, int32_t y) const override;
    // u16 length + current screen name, u32 flags, s32 cursor, the second value, the first.
    int32_t writeState(DataStream& stream) const override;
    int32_t readState(DataStream& stream) override;
    const char* resourceUserName() const override;

    // The resource, read now when not in memory; null when it cannot be loaded.
    KzSceneActionData* data() const;
    // The screen of the current name; none when the name is empty (silently), the resource
    // cannot be loaded or no screen has the name (each reported).
    ActionScreen* screen() const;
    // Null clears the current screen; else the screen must exist.
    bool selectScreen(const char* name);

    void setCurrentScreen(std::string screen) { screen_ = std::move(screen); }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = (flags & ~kPushed) | (flags_ & kPushed); }
    int32_t cursor() const { return cursor_; }
    void setCursor(int32_t cursor) { cursor_ = cursor; }
    Scene& scene() const { return scene_; }
    KzSceneActionData::Record* record() const { return record_; }
    ScreenActionContext* context() const { return context_; }

private:
    std::string screen_;
    Scene& scene_;
    KzSceneActionData::Record* record_;
    ScreenActionContext* context_;
    uint32_t flags_ = 0;
    int32_t cursor_ = 0;
    int32_t first_ = -1;
    int32_t second_ = -1;
};

} // namespace qm
