#pragma once

#include "script/ScriptReferable.h"

#include <functional>

struct lua_State;

namespace qm {

class DialogDataManager;
class Scene;

// The script global "dlg": lists the packages' dialogs and creates, finds and deletes
// dialogs of the current scene. Keeps no data of its own.
class DialogDataManagerScript : public ScriptReferable<DialogDataManagerScript> {
public:
    static constexpr const char* kClassName = "DialogDataManager";

    DialogDataManagerScript(DialogDataManager& manager, std::function<Scene*()> currentScene)
        : manager(manager), currentScene(std::move(currentScene))
    {
    }

    DialogDataManager& manager;
    std::function<Scene*()> currentScene;
};

// The classes "DialogDataManager" (global "dlg") and "Dialog".
void registerDialogDataManagerClass(lua_State* state, DialogDataManagerScript& script);
void registerDialogClass(lua_State* state);

} // namespace qm
