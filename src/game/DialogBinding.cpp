// The script class "Dialog": play controls, handler names and aliases of one dialog.
#include "core/log/Log.h"
#include "game/Dialog.h"
#include "game/DialogDataManagerScript.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

using luabind::object;

// The functions below that need a dialog start here: a null reference logs a script error and
// gives null, and the caller then returns false or an empty object, or does nothing.
Dialog* live(const ScriptRef<Dialog>& self)
{
    Dialog* dialog = self.get();
    if (!dialog)
        Log::scriptError("Try to use null dialog object");
    return dialog;
}

// Takes real strings only. A number is not converted, so 5 gives the same empty string as nil.
std::string text(const object& value)
{
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// The fraction is cut off towards zero, so 2.9 becomes 2. Strings, even "2", and nil give 0.
int32_t number(const object& value)
{
    return luabind::type(value) == LUA_TNUMBER ? int32_t(luabind::object_cast<double>(value)) : 0;
}

// Does not go through live(), so a null reference gets the class name too, without a script error.
const char* classOf(const ScriptRef<Dialog>&)
{
    return Dialog::kClassName;
}

// Returns an object rather than a plain value so that a null dialog gives an empty result, which
// no play state can be mistaken for.
object phrase(const ScriptRef<Dialog>& self, lua_State* state)
{
    Dialog* dialog = live(self);
    return dialog ? object(state, dialog->playState()) : object();
}

bool play(const ScriptRef<Dialog>& self, object phrase)
{
    Dialog* dialog = live(self);
    return dialog && dialog->play(number(phrase));
}

bool stop(const ScriptRef<Dialog>& self)
{
    Dialog* dialog = live(self);
    return dialog && dialog->stop();
}

bool skip(const ScriptRef<Dialog>& self)
{
    Dialog* dialog = live(self);
    return dialog && dialog->skip();
}

bool isPlay(const ScriptRef<Dialog>& self)
{
    Dialog* dialog = live(self);
    return dialog && dialog->isPlay();
}

// An argument that is not a string reaches the dialog as "", so nil for look arrives as an empty
// text.
bool alias(const ScriptRef<Dialog>& self, object name, object alias, object look)
{
    Dialog* dialog = live(self);
    return dialog && dialog->alias(text(name), text(alias), text(look));
}

// One instance exists per event, with the event as the index into handlers, because a property
// getter has no argument to pass it in.
template <DialogEvent E>
object handler(const ScriptRef<Dialog>& self, lua_State* state)
{
    Dialog* dialog = live(self);
    return dialog ? object(state, dialog->handlers[E]) : object();
}

template <DialogEvent E>
void setHandler(const ScriptRef<Dialog>& self, object name)
{
    // A value that is not a string, nil included, stores an empty name. A longer name is cut to
    // kSavedHandlerLimit characters, so reading the property back can give less than was set.
    if (Dialog* dialog = live(self))
        dialog->handlers[E] = text(name).substr(0, Dialog::kSavedHandlerLimit);
}

object keepCamera(const ScriptRef<Dialog>& self, lua_State* state)
{
    Dialog* dialog = live(self);
    return dialog ? object(state, (dialog->flags() & Dialog::kKeepCamera) != 0) : object();
}

void setKeepCamera(const ScriptRef<Dialog>& self, object on)
{
    // Booleans count as they are. Other values follow Lua's truth rule: nil switches the flag off,
    // anything else switches it on, even 0 or "".
    if (Dialog* dialog = live(self))
        dialog->setKeepCamera(luabind::type(on) == LUA_TBOOLEAN ? luabind::object_cast<bool>(on)
                                                                : luabind::type(on) != LUA_TNIL);
}

} // namespace

void registerDialogClass(lua_State* state)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<Dialog>>("Dialog")
                      .def("classof", &classOf)
                      .property("phrase", &phrase)
                      .def("play", &play)
                      .def("stop", &stop)
                      .def("skip", &skip)
                      .def("isPlay", &isPlay)
                      .def("alias", &alias)
                      .property("onStarted", &handler<DIALOG_STARTED>, &setHandler<DIALOG_STARTED>)
                      .property("onFinished", &handler<DIALOG_FINISHED>, &setHandler<DIALOG_FINISHED>)
                      .property("onPhraseStarted", &handler<DIALOG_PHRASE_STARTED>,
                                &setHandler<DIALOG_PHRASE_STARTED>)
                      .property("onSubtitleStarted", &handler<DIALOG_SUBTITLE_STARTED>,
                                &setHandler<DIALOG_SUBTITLE_STARTED>)
                      .property("onSubtitleFinished", &handler<DIALOG_SUBTITLE_FINISHED>,
                                &setHandler<DIALOG_SUBTITLE_FINISHED>)
                      .property("dont_restore_camera", &keepCamera, &setKeepCamera)];
}

} // namespace qm
