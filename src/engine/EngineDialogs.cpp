// Dialogs in the engine: their host, the script classes and head tracking's aim.
#include "core/math/Pose.h"
#include "engine/EngineCore.h"
#include "engine/EngineDialogHost.h"
#include "engine/EngineModelWorld.h"
#include "game/DialogDataManager.h"
#include "game/DialogDataManagerScript.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

namespace qm {

EngineDialogHost::~EngineDialogHost()
{
    // Clears the registration only if it is still this host's, so destroying an old host cannot
    // unregister a newer one.
    if (DialogHost::instance() == this)
        DialogHost::setInstance(nullptr);
}

void attachDialogs(EngineCore& engine)
{
    // dialogData and scriptHost must already exist, as both are dereferenced below.
    engine.dialogHost = std::make_unique<EngineDialogHost>(engine);
    DialogHost::setInstance(engine.dialogHost.get());
    // The scene is asked for through a function because the current scene can change after this
    // call.
    engine.dialogScript = std::make_unique<DialogDataManagerScript>(
        *engine.dialogData, [&engine]() -> Scene* { return engine.currentScene(); });
    DialogDataManagerScript& script = *engine.dialogScript;
    ScriptRegistrations& slots = engine.scriptHost->registrations();
    // The slot keeps a reference to the script object, so dialogScript must live as long as the
    // slot can be called.
    slots.set(ScriptRegistrations::kDialogDataManager,
              [&script](lua_State* L) { registerDialogDataManagerClass(L, script); });
    slots.set(ScriptRegistrations::kDialog, &registerDialogClass);
}

bool EngineModelWorld::mainDialogAim(const Model& model, bool& found, Vector3& target)
{
    Scene* scene = engine_.currentScene();
    // False means no main dialog is playing, and found and target stay untouched. True with found
    // false means one is playing but has no aim for this model.
    if (!scene || !scene->isMainDialogPlaying())
        return false;
    Pose aim;
    found = scene->mainDialogAimTransform(model.id(), aim);
    if (found)
        target = aim.translation;
    return true;
}

} // namespace qm
