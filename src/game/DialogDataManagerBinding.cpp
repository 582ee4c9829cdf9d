// The script class "DialogDataManager" and its one object, the global "dlg".
#include "core/log/Log.h"
#include "game/Dialog.h"
#include "game/DialogDataManager.h"
#include "game/DialogDataManagerScript.h"
#include "scene/Scene.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

using luabind::object;
using Self = DialogDataManagerScript;
using Ref = ScriptRef<DialogDataManagerScript>;

// Strings only: numbers and nil become "", which the functions below then use as the dialog name.
std::string text(const object& value)
{
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// Cuts fractions towards zero, so 1.9 selects entry 1. Anything but a number gives 0, which the
// index checks below reject because scripts count from 1.
int32_t number(const object& value)
{
    return luabind::type(value) == LUA_TNUMBER ? int32_t(luabind::object_cast<double>(value)) : 0;
}

int32_t count(Self& self)
{
    return int32_t(self.manager.fileCount());
}

// Script indices run from 1 to fileCount(), the manager's from 0, so index 1 asks for file 0.
// Errors come back as marker texts and not as nil, so a script has to compare the text.
std::string name(Self& self, object index)
{
    const int32_t i = number(index);
    if (i < 1 || uint32_t(i) > self.manager.fileCount()) {
        Log::scriptError("Can't get dialog name by invalid index");
        return "INVALID DIALOG INDEX";
    }
    const char* file = self.manager.fileName(uint32_t(i - 1));
    return file ? file : "INVALID DLG FILE";
}

// Asking for the count loads the dialog if needed. 0 can mean a dialog without labels or one that
// cannot be read; only the second logs a script error.
int32_t labelCount(Self& self, object dialog)
{
    const std::string dialogName = text(dialog);
    KzDialogData* data = self.manager.dialogData(dialogName);
    if (!data) {
        Log::scriptError("Can't get label count for dialog [%s]: Dialog data can't be read", dialogName.c_str());
        return 0;
    }
    return int32_t(data->labels.size());
}

// Takes the reference itself because it has two kinds of failure: a dead manager or unreadable
// dialog gives an empty object, a bad index the marker text.
object labelName(const Ref& ref, object dialog, object index, lua_State* state)
{
    Self* live = liveObject(ref);
    if (!live)
        return object();
    Self& self = *live;
    const std::string dialogName = text(dialog);
    KzDialogData* data = self.manager.dialogData(dialogName);
    if (!data) {
        Log::scriptError("Can't get label name for dialog [%s]: Dialog data can't be read", dialogName.c_str());
        return object();
    }
    const int32_t i = number(index);
    // The lower bound is tested first, so a negative index never reaches the cast to size_t, where
    // it would turn into a huge number.
    if (i < 1 || size_t(i) > data->labels.size()) {
        Log::scriptError("Invalid dialog [%s] label [%i] index", dialogName.c_str(), i);
        return object(state, "INVALID LABEL INDEX");
    }
    return object(state, data->labels[size_t(i - 1)].name);
}

// Expects the full "dialog.label" name. An unknown label gives 0, the same as a label without
// phrases.
int32_t phraseCount(Self& self, object fullName)
{
    const DialogLabel* label = self.manager.findLabel(text(fullName).c_str());
    return label ? int32_t(label->phrases.size()) : 0;
}

// Shared by createMain and createOrdinary, which differ only in the main flag. Without a current
// scene, or when the scene returns nothing that is a Dialog, a null pointer goes to scriptValue.
object create(Self& self, const std::string& fullName, bool main, lua_State* state)
{
    Scene* scene = self.currentScene ? self.currentScene() : nullptr;
    auto* dialog = scene ? dynamic_cast<Dialog*>(scene->createDialog(fullName.c_str(), main)) : nullptr;
    return scriptValue(state, dialog);
}

object createMain(const Ref& ref, object fullName, lua_State* state)
{
    Self* self = liveObject(ref);
    return self ? create(*self, text(fullName), true, state) : object();
}

object createOrdinary(const Ref& ref, object fullName, lua_State* state)
{
    Self* self = liveObject(ref);
    return self ? create(*self, text(fullName), false, state) : object();
}

bool remove(Self& self, object fullName)
{
    // The scene is asked for on each call and not stored, as is done in the other functions that
    // need one; currentScene itself may be unset.
    Scene* scene = self.currentScene ? self.currentScene() : nullptr;
    return scene && scene->deleteDialog(text(fullName).c_str());
}

// Looks up an existing dialog and creates none. A miss is logged as an error, so scripts that only
// want to know whether a dialog exists should call test, which adds no message of its own.
object get(const Ref& ref, object fullName, lua_State* state)
{
    Self* live = liveObject(ref);
    if (!live)
        return object();
    Self& self = *live;
    const std::string name = text(fullName);
    Scene* scene = self.currentScene ? self.currentScene() : nullptr;
    auto* dialog = scene ? dynamic_cast<Dialog*>(scene->findDialog(name.c_str())) : nullptr;
    if (!dialog)
        Log::error("Can't find game dialog with name [%s]", name.c_str());
    return scriptValue(state, dialog);
}

bool test(Self& self, object fullName)
{
    Scene* scene = self.currentScene ? self.currentScene() : nullptr;
    return scene && scene->findDialog(text(fullName).c_str()) != nullptr;
}

} // namespace

void registerDialogDataManagerClass(lua_State* state, DialogDataManagerScript& script)
{
    using namespace luabind;
    // Functions that take Self& are wrapped in scriptMethod. Those that take the reference and the
    // Lua state call liveObject themselves, since they build their own result objects. The script
    // name "delete" maps to remove because delete is a C++ keyword.
    module(state)[class_<ScriptRef<Self>>("DialogDataManager")
                      .def("classof", &scriptClassOf<Self>)
                      .def("count", scriptMethod<&count>)
                      .def("name", scriptMethod<&name>)
                      .def("label_count", scriptMethod<&labelCount>)
                      .def("label_name", &labelName)
                      .def("phrase_count", scriptMethod<&phraseCount>)
                      .def("createMain", &createMain)
                      .def("create", &createOrdinary)
                      .def("delete", scriptMethod<&remove>)
                      .def("get", &get)
                      .def("test", scriptMethod<&test>)];
    // Scripts reach the manager through this global, so the class has to be registered before the
    // reference is assigned.
    globals(state)["dlg"] = ScriptRef<Self>(&script);
}

} // namespace qm
