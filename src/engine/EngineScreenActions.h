#pragma once

#include "game/ScreenActionCommands.h"
#include "game/ScreenActionContext.h"
#include "game/WorldActions.h"

#include <memory>

namespace qm {

class EngineCore;
class Scene;
class ScreenActionScript;
class ScriptWorld;
class SceneActionsPart;

// The engine's side of screen actions: what instances ask of the game, the commands of the
// script class "ScreenActions" and the hotspot queries of "world".
class EngineScreenActions final : public ScreenActionContext, public ScreenActionCommands, public WorldActions {
public:
    explicit EngineScreenActions(EngineCore& engine);
    ~EngineScreenActions() override;

    // Registers the script class and plugs the world's queries in.
    void connect(ScriptWorld& world);
    // The scene's instance over its ".as" record; a scene without one has no screens.
    std::unique_ptr<SceneActionsPart> createInstance(Scene& scene);

    int32_t objectAction(const std::string& object) override;
    Sprite* screenSprite() override;
    bool onScreenSwitched() override;

    bool hasScene() const override;
    std::string currentScreenName() const override;
    KzSceneActionData* currentScreenActions() override;
    ActionScreen* currentActionScreen() override;
    bool setActionDraw(bool on) override;
    bool endActionDraw() override;
    bool selectActionScreen(const char* name) override;
    bool setScreenCursor(int32_t value) override;
    bool showActionScreen(bool show) override;
    int32_t actionUnderCursor() override;
    bool spritePosition(const char* name, Vector3& out) override;

    std::string actionLayer() const override;
    std::string actionModel() const override;
    std::string actionName() const override;

    ScreenActionScript& script() { return *script_; }

private:
    EngineCore& engine_;
    std::unique_ptr<ScreenActionScript> script_;
};

} // namespace qm
