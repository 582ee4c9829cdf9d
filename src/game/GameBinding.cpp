/*
 * Exposes the game session to Lua as the class "Game" and its global "game". Each script call
 * reaches a small free function that turns loosely typed Lua values into what the session expects
 * and passes the call on. The save listing functions share one index check, and those that hand
 * out texts share one routine that fills a script variable. Services that may be unset are tested
 * before they are called, and an unset one answers false.
 */
#include "game/GameBinding.h"

#include "game/SaveGame.h"
#include "script/ScriptBinding.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableRef.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <string>

namespace qm {

namespace {

std::string textArgument(const luabind::object& value)
{
    // The Lua type is tested without conversion, so a number such as 5 gives an empty string, just
    // as nil does.
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// A save name as given: a NUL inside it would cut it short to another save's name, so it
// stands as a control character, which no save name may hold.
std::string saveNameArgument(const luabind::object& value)
{
    std::string name = textArgument(value);
    // The session takes a C string, which ends at the first NUL. With the replacement, "slot",
    // NUL, "x" stays a six-character name instead of turning into "slot".
    std::replace(name.begin(), name.end(), '\0', '\x01');
    return name;
}

// A missing or non-text name loads the scene "test".
bool load(SaveGame& session, luabind::object name)
{
    // Null, not an empty string, marks the missing name, so an empty text given by a script is
    // still passed on as such.
    if (luabind::type(name) != LUA_TSTRING)
        return session.loadFromScript(nullptr);
    const std::string text = luabind::object_cast<std::string>(name);
    return session.loadFromScript(text.c_str());
}

void restore(SaveGame& session, luabind::object name)
{
    // Nothing is returned to the script, unlike load, save and delete.
    session.loadGameFromScript(saveNameArgument(name).c_str());
}

bool save(SaveGame& session, luabind::object name)
{
    return session.save(saveNameArgument(name).c_str());
}

bool deleteSave(SaveGame& session, luabind::object name)
{
    return session.deleteSave(saveNameArgument(name).c_str());
}

int32_t state(SaveGame& session)
{
    // The result is a number, and Lua treats 0 as true, so scripts have to compare it with 1
    // instead of testing it directly.
    return (session.flags & SaveGame::kStateOk) ? 1 : 0;
}

// Does nothing with its argument and reports success, so scripts can call it freely.
bool refresh(SaveGame&, luabind::object)
{
    return true;
}

bool camera(SaveGame& session, luabind::object commands)
{
    const auto& play = session.scriptServices.playCamera;
    // The result is false when no camera service is set. A value that is not text reaches the
    // service as an empty string.
    return play && play(textArgument(commands).c_str());
}

bool askService(const std::function<bool()>& service)
{
    return service && service();
}

bool isGameMode(SaveGame& session)
{
    return askService(session.scriptServices.isGameMode);
}

bool isDemoMode(SaveGame& session)
{
    return askService(session.scriptServices.isDemoMode);
}

bool gameOver(SaveGame& session)
{
    return session.gameOver();
}

bool buildListing(SaveGame& session)
{
    return session.buildListing();
}

int32_t listingCount(SaveGame& session)
{
    return session.listing().count();
}

// The listing index, or false after the call trace and the message with the count.
bool checkIndex(SaveGame& session, int32_t index, const char* message)
{
    // Called before each access to a listing entry, because scripts may pass any integer. The
    // message needs exactly one integer placeholder, which receives the entry count.
    if (session.listing().validIndex(index))
        return true;
    if (session.scriptServices.traceCall)
        session.scriptServices.traceCall();
    return Log::error(message, session.listing().count());
}

std::string listingName(SaveGame& session, int32_t index)
{
    // The script gets this fixed text instead of nil or an error, so it has to compare the name to
    // notice a bad index.
    if (!checkIndex(session, index, "Can't get save directory name: Invalid index in directory [0..%i]"))
        return "INVALID INDEX";
    return session.listing().at(index).name;
}

bool listingMap(SaveGame& session, int32_t index, int32_t slot)
{
    if (!checkIndex(session, index, "Can't map save directory texture: Invalid index in directory [0..%i]"))
        return false;
    // The index is checked before the slot, so a call with both wrong reports only the index.
    // Slots 0 to 3 are accepted.
    if (slot < 0 || slot > 3) {
        if (session.scriptServices.traceCall)
            session.scriptServices.traceCall();
        return Log::error("Can't map save directory texture: Invalid slot index [0..3]");
    }
    return session.mapListingImage(index, slot);
}

// One of the entry's texts into a script variable, as a UTF-16 text value.
bool storeText(SaveGame& session, int32_t index, const luabind::object& target, const char* badIndex,
               const char* noVariable, std::u16string SaveInfo::*text)
{
    if (!checkIndex(session, index, badIndex))
        return false;
    // The cast that does not throw turns a wrong argument type into an empty result. A value that
    // is no script variable and a reference to no variable thus end in the same message and false,
    // without raising a Lua error.
    const auto ref = luabind::object_cast_nothrow<ScriptVariableRef>(target);
    ScriptVariable* variable = ref ? ref->get() : nullptr;
    if (!variable) {
        if (session.scriptServices.traceCall)
            session.scriptServices.traceCall();
        return Log::error("%s", noVariable);
    }
    // The member pointer chooses which text is copied, so the identifier, date and time functions
    // differ only in that pointer and their messages. The variable is written only after both
    // checks have passed.
    variable->setWideString(session.listing().at(index).*text);
    return true;
}

bool listingId(SaveGame& session, int32_t index, luabind::object variable)
{
    // The text goes into the variable the script passes in; the return value only tells whether
    // that worked.
    return storeText(session, index, variable, "Can't set save directory ID: Invalid index in directory [0..%i]",
                     "Can't get directory ID: Variable NULL ptr", &SaveInfo::identifier);
}

bool listingDate(SaveGame& session, int32_t index, luabind::object variable)
{
    return storeText(session, index, variable, "Can't set save directory data: Invalid index in directory [0..%i]",
                     "Can't get directory data: Variable NULL ptr", &SaveInfo::date);
}

bool listingTime(SaveGame& session, int32_t index, luabind::object variable)
{
    return storeText(session, index, variable, "Can't set save directory time: Invalid index in directory [0..%i]",
                     "Can't get directory time: Variable NULL ptr", &SaveInfo::time);
}

std::string gameName(SaveGame& session)
{
    return session.gameId();
}

std::string sceneName(SaveGame& session)
{
    return session.sceneName();
}

float progress(SaveGame& session)
{
    return session.progress();
}

// A text property of the session: read, and written where `writable`.
template <std::string SaveGame::*Text>
std::string getText(SaveGame& session)
{
    // The member is a template argument, so each property gets a plain function of its own that
    // the registration below can name at compile time.
    return session.*Text;
}

template <std::string SaveGame::*Text>
void setText(SaveGame& session, luabind::object value)
{
    // Assigning nil, a number or anything else that is not text clears the property, which lets a
    // script remove a handler name with nil.
    session.*Text = textArgument(value);
}

} // namespace

void registerGameClass(lua_State* state, SaveGame& session)
{
    using namespace luabind;
    // Properties listed with a getter alone are read-only for scripts; the five handler names
    // starting with "on" also have setters. The state function is written with its namespace
    // because the lua_State parameter has the same name and would hide it.
    module(state)[class_<ScriptRef<SaveGame>>("Game")
                      .def("classof", &scriptClassOf<SaveGame>)
                      .property("name", scriptMethod<&gameName>)
                      .property("scene", scriptMethod<&sceneName>)
                      .property("model", scriptMethod<&getText<&SaveGame::model>>)
                      .property("save_file", scriptMethod<&getText<&SaveGame::saveFile>>)
                      .property("onProgress", scriptMethod<&getText<&SaveGame::onProgress>>,
                                scriptSetter<&setText<&SaveGame::onProgress>>)
                      .property("onStartProgress", scriptMethod<&getText<&SaveGame::onStartProgress>>,
                                scriptSetter<&setText<&SaveGame::onStartProgress>>)
                      .property("onFinishProgress", scriptMethod<&getText<&SaveGame::onFinishProgress>>,
                                scriptSetter<&setText<&SaveGame::onFinishProgress>>)
                      .property("onStartReload", scriptMethod<&getText<&SaveGame::onStartReload>>,
                                scriptSetter<&setText<&SaveGame::onStartReload>>)
                      .property("onFinishReload", scriptMethod<&getText<&SaveGame::onFinishReload>>,
                                scriptSetter<&setText<&SaveGame::onFinishReload>>)
                      .property("progress", scriptMethod<&progress>)
                      .def("refresh", scriptMethod<&refresh>)
                      .def("camera", scriptMethod<&camera>)
                      .def("load", scriptMethod<&load>)
                      .def("restore", scriptMethod<&restore>)
                      .def("state", scriptMethod<&qm::state>)
                      .def("save", scriptMethod<&save>)
                      .def("delete", scriptMethod<&deleteSave>)
                      .def("gameOver", scriptMethod<&gameOver>)
                      .def("isGameMode", scriptMethod<&isGameMode>)
                      .def("isDemoMode", scriptMethod<&isDemoMode>)
                      .def("dir_build", scriptMethod<&buildListing>)
                      .def("dir_count", scriptMethod<&listingCount>)
                      .def("dir_name", scriptMethod<&listingName>)
                      .def("dir_map", scriptMethod<&listingMap>)
                      .def("dir_id", scriptMethod<&listingId>)
                      .def("dir_date", scriptMethod<&listingDate>)
                      .def("dir_time", scriptMethod<&listingTime>)];
    // The class has to be registered before this line, since luabind can only convert an object
    // whose class it knows. The global is built from the session's address, so the session must
    // outlive the scripts that use it.
    globals(state)["game"] = ScriptRef<SaveGame>(&session);
}

} // namespace qm
