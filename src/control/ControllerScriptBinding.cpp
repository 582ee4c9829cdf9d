/*
 * Exposes a model's movement controller to Lua. The small free functions take the controller as
 * their first argument and pass the call on, and the registration binds them as methods of the
 * script class. Text arguments arrive as raw Lua values and go through text(), so a script may
 * pass nil where a name is expected. The trace host is file-level state that the registration
 * stores for later speed calls.
 */
#include "control/ControllerScript.h"
#include "model/ModelController.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

// A nil (or any non-text) argument reads as the empty text.
std::string text(const luabind::object& value)
{
    // The test is on the exact Lua type, so a number is not converted: 12 gives the empty text,
    // while "12" gives its two characters.
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// One pointer serves every registered Lua state and is not owned: the host has to outlive the
// script calls, and a later registration replaces it for all of them.
const ScriptHost* g_trace = nullptr;

bool setCharacterSpeed(ModelController& c, int32_t slot, float speed)
{
    return c.setCharacterSpeed(slot, speed, g_trace);
}

bool isItem(ModelController& c)
{
    return c.isItem();
}

bool isCrouch(ModelController& c)
{
    return c.isCrouch();
}

bool isRun(ModelController& c)
{
    return c.isRun();
}

void setLimits(ModelController& c, float x, float y, float z)
{
    c.setLimits(x, y, z);
}

// Both temporary strings live until the call returns, so the controller may read the two pointers
// during setEvent() but must copy what it wants to keep.
bool setEvent(ModelController& c, luabind::object event, luabind::object handler)
{
    return c.setEvent(text(event).c_str(), text(handler).c_str());
}

bool setWalkSound(ModelController& c, int32_t kind, luabind::object name)
{
    return c.setWalkSound(kind, text(name).c_str());
}

bool stay(ModelController& c)
{
    return c.stay();
}

bool go2waypoint(ModelController& c, luabind::object waypoints)
{
    return c.go2waypoint(text(waypoints).c_str());
}

// Only the name has a fallback for nil; the two distances are plain numbers and are passed on
// unchecked.
bool follow2model(ModelController& c, luabind::object name, float followDistance, float runDistance)
{
    return c.follow2model(text(name).c_str(), followDistance, runDistance);
}

std::string getState(ModelController& c, luabind::object name)
{
    return c.getState(text(name).c_str());
}

void setCrouch(ModelController& c, bool on)
{
    c.setCrouch(on);
}

void flipCrouch(ModelController& c)
{
    c.flipCrouch();
}

void setItem(ModelController& c, bool on)
{
    c.setItem(on);
}

void flipItem(ModelController& c)
{
    c.flipItem();
}

void setRun(ModelController& c, bool on)
{
    c.setRun(on);
}

void flipRun(ModelController& c)
{
    c.flipRun();
}

} // namespace

// luabind has to be opened on the state beforehand, because module() relies on its class registry
// there.
void registerControllerScriptClass(lua_State* state, const ScriptHost* host)
{
    g_trace = host;
    using namespace luabind;
    module(state)[class_<ScriptRefOf<ModelController>>("Controller")
                      .def("classof", &scriptClassOf<ModelController>)
                      .def("setCharacterSpeed", scriptMethod<&setCharacterSpeed>)
                      .def("isItem", scriptMethod<&isItem>)
                      .def("isCrouch", scriptMethod<&isCrouch>)
                      .def("isRun", scriptMethod<&isRun>)
                      .def("setLimits", scriptMethod<&setLimits>)
                      .def("setEvent", scriptMethod<&setEvent>)
                      .def("setWalkSound", scriptMethod<&setWalkSound>)
                      .def("stay", scriptMethod<&stay>)
                      .def("go2waypoint", scriptMethod<&go2waypoint>)
                      .def("follow2model", scriptMethod<&follow2model>)
                      .def("getState", scriptMethod<&getState>)
                      .def("setCrouch", scriptMethod<&setCrouch>)
                      .def("flipCrouch", scriptMethod<&flipCrouch>)
                      .def("setItem", scriptMethod<&setItem>)
                      .def("flipItem", scriptMethod<&flipItem>)
                      .def("setRun", scriptMethod<&setRun>)
                      .def("flipRun", scriptMethod<&flipRun>)];
}

} // namespace qm
