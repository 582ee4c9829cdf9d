/*
 * Connects screen actions to the engine core. The object plugs itself into the script world and
 * hands the script host a function that registers the script class over the script object it owns.
 * For each scene it builds an actions part, backed by a record only when the resource database has
 * a file for that scene. The script commands mostly pass straight on to the engine core, while the
 * sprite and hotspot queries start from the current scene and end in a null, false or text answer
 * when something on the way is absent.
 */
#include "engine/EngineScreenActions.h"

#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/math/Vector3.h"
#include "engine/EngineCore.h"
#include "game/KzSceneActionData.h"
#include "game/SceneActionDataManager.h"
#include "game/SceneActionInstance.h"
#include "game/ScreenActionScript.h"
#include "game/ScreenActionsBinding.h"
#include "game/ScriptWorld.h"
#include "model/Model.h"
#include "resources/FilePackageDBData.h"
#include "scene/Scene.h"
#include "scene/sprite/Sprite.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

namespace qm {

EngineScreenActions::EngineScreenActions(EngineCore& engine)
    : engine_(engine), script_(std::make_unique<ScreenActionScript>())
{
    // The script object is owned by this one and calls back into it for its commands, so the two
    // share one lifetime.
    script_->setCommands(this);
}

EngineScreenActions::~EngineScreenActions() = default;

void EngineScreenActions::connect(ScriptWorld& world)
{
    world.setActions(this);
    ScreenActionScript& script = *script_;
    // The lambda holds a reference to the script object itself, so this object must live as long
    // as the registration can still run. Without a script host the world queries stay connected
    // and only the class is left out.
    if (engine_.scriptHost)
        engine_.scriptHost->registrations().set(ScriptRegistrations::kScreenActions,
                                                [&script](lua_State* L) { registerScreenActionsClass(L, script); });
}

// A scene without a ".as" file has no screens: its instance goes without a record, and
// nothing is reported.
std::unique_ptr<SceneActionsPart> EngineScreenActions::createInstance(Scene& scene)
{
    const ResourceKind& kind = resourceKind(RK_SCENE_ACTION);
    // The file is looked up before findOrCreate, so a scene without one never reaches the manager.
    // A missing manager or database gives the same instance without a record.
    if (!engine_.sceneActions || !engine_.resourceDatabase ||
        engine_.resourceDatabase->findFile(kind.headerExtension, scene.name(), kind.mask) == 0)
        return std::make_unique<SceneActionInstance>(scene, nullptr, this);
    return KzSceneActionData::createInstance(engine_.sceneActions->findOrCreate(scene.name()), scene, this);
}

Sprite* EngineScreenActions::screenSprite()
{
    const std::string name = engine_.currentScreenName();
    Scene* scene = engine_.currentScene();
    // An empty name is an ordinary state and answers null silently. Once there is a name, a
    // missing scene, an unknown sprite or an object of another type is logged as an error.
    if (name.empty())
        return nullptr;
    auto* sprite = scene ? dynamic_cast<Sprite*>(scene->findSprite(name.c_str())) : nullptr;
    if (!sprite)
        Log::error("Can't find game sprite with name [%s]", name.c_str());
    return sprite;
}

bool EngineScreenActions::onScreenSwitched()
{
    return engine_.onScreenSwitched();
}

bool EngineScreenActions::hasScene() const
{
    return engine_.currentScene() != nullptr;
}

std::string EngineScreenActions::currentScreenName() const
{
    return engine_.currentScreenName();
}

KzSceneActionData* EngineScreenActions::currentScreenActions()
{
    return engine_.currentScreenActions();
}

ActionScreen* EngineScreenActions::currentActionScreen()
{
    return engine_.currentActionScreen();
}

bool EngineScreenActions::setActionDraw(bool on)
{
    return engine_.setActionDraw(on);
}

bool EngineScreenActions::endActionDraw()
{
    return engine_.endActionDraw();
}

bool EngineScreenActions::selectActionScreen(const char* name)
{
    return engine_.selectActionScreen(name);
}

bool EngineScreenActions::setScreenCursor(int32_t value)
{
    return engine_.setScreenCursor(value);
}

bool EngineScreenActions::showActionScreen(bool show)
{
    return engine_.showActionScreen(show);
}

int32_t EngineScreenActions::actionUnderCursor()
{
    return engine_.actionUnderCursor();
}

bool EngineScreenActions::spritePosition(const char* name, Vector3& out)
{
    Scene* scene = engine_.currentScene();
    // A null or empty name is turned away before the search. The output is written only on
    // success, so the caller's vector keeps its value when the result is false.
    auto* sprite = scene && name && *name ? dynamic_cast<Sprite*>(scene->findSprite(name)) : nullptr;
    if (!sprite)
        return false;
    out = sprite->pose().translation;
    return true;
}

namespace {

// Null when there is no current scene, no active camera, or an active camera of another type; the
// three hotspot queries below all treat these cases alike.
SceneCamera* screenCamera(const EngineCore& engine)
{
    Scene* scene = engine.currentScene();
    return scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
}

} // namespace

std::string EngineScreenActions::actionLayer() const
{
    const SceneCamera* camera = screenCamera(engine_);
    // A negative layer leaves the screen null, which matters because the cast below turns -1 into
    // a huge index. The upper bound is checked at the end: layer 2 on a screen with two actions
    // fails 2 < 2 and gives "none".
    const ActionScreen* screen = camera && camera->actionLayer() >= 0 ? engine_.currentActionScreen() : nullptr;
    const size_t index = camera ? size_t(camera->actionLayer()) : 0;
    return screen && index < screen->actions.size() ? screen->actions[index].name : std::string("none");
}

std::string EngineScreenActions::actionModel() const
{
    const SceneCamera* camera = screenCamera(engine_);
    // The call needs a variable for the zone, but this query uses only the model.
    int32_t zone = -1;
    const Model* model = camera ? camera->actionOverModel(zone) : nullptr;
    return model ? std::string(model->displayName()) : std::string("none");
}

std::string EngineScreenActions::actionName() const
{
    const SceneCamera* camera = screenCamera(engine_);
    int32_t zone = -1;
    Model* model = camera ? camera->actionOverModel(zone) : nullptr;
    // Relies on actionOverModel setting the zone to a valid index whenever it returns a model.
    // With no model the answer is an empty string, unlike the "none" of the two queries above.
    return model ? model->actions().zones[size_t(zone)].name : std::string();
}

} // namespace qm
