/*
 * Carries out the engine's commands on the current scene's actions: draw mode, screen choice,
 * cursor and visibility. Each of those commands looks the action object up again through
 * actionsOf, so no pointer is kept across a scene change, and reports an error when there is none.
 * Draw and show state live in that object's flag word, which is read, masked and written back, so
 * unrelated bits survive.
 */
#include "core/log/Log.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "game/SceneActionInstance.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// Null when there is no scene, no action part or one of another type, since dynamic_cast passes
// null through; one test in the caller covers these cases.
SceneActionInstance* actionsOf(const Scene* scene)
{
    return scene ? dynamic_cast<SceneActionInstance*>(scene->actions()) : nullptr;
}

} // namespace

KzSceneActionData* EngineCore::currentScreenActions() const
{
    SceneActionInstance* actions = actionsOf(currentScene());
    return actions ? actions->data() : nullptr;
}

ActionScreen* EngineCore::currentActionScreen() const
{
    SceneActionInstance* actions = actionsOf(currentScene());
    return actions ? actions->screen() : nullptr;
}

bool EngineCore::onScreenSwitched() const
{
    if (!currentScene())
        return Log::error("Invalid screen switch signal");
    if (debugFlags & DEBUG_CAMERA_LOG)
        Log::info("Switch current screen to [%s]", currentScreenName().c_str());
    return true;
}

bool EngineCore::setActionDraw(bool on)
{
    SceneActionInstance* actions = actionsOf(currentScene());
    if (!actions)
        return Log::error("Can't begin action draw: load scene first");
    // Both draw bits go first so that exactly one is set afterwards; on=false sets kDrawingOff,
    // which differs from the state with neither bit that endActionDraw leaves.
    const uint32_t flags = actions->flags() & ~(SceneActionInstance::kDrawing | SceneActionInstance::kDrawingOff);
    actions->setFlags(flags | (on ? SceneActionInstance::kDrawing : SceneActionInstance::kDrawingOff));
    return true;
}

bool EngineCore::endActionDraw()
{
    SceneActionInstance* actions = actionsOf(currentScene());
    if (!actions)
        return Log::error("Can't finish action draw: load scene first");
    actions->setFlags(actions->flags() & ~(SceneActionInstance::kDrawing | SceneActionInstance::kDrawingOff));
    return true;
}

bool EngineCore::selectActionScreen(const char* name)
{
    SceneActionInstance* actions = actionsOf(currentScene());
    if (!actions)
        return Log::error("Can't select actions screen: load scene first");
    return actions->selectScreen(name);
}

bool EngineCore::setScreenCursor(int32_t value)
{
    SceneActionInstance* actions = actionsOf(currentScene());
    if (!actions)
        return Log::error("Can't set screen cursor: load scene first");
    actions->setCursor(value);
    return true;
}

bool EngineCore::showActionScreen(bool show)
{
    SceneActionInstance* actions = actionsOf(currentScene());
    if (!actions)
        return Log::error("Can't show actions screen: load scene first");
    const uint32_t flags = actions->flags() & ~SceneActionInstance::kShow;
    actions->setFlags(flags | (show ? SceneActionInstance::kShow : 0));
    return true;
}

} // namespace qm
