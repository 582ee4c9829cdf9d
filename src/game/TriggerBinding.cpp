/*
 * Gives scripts the trigger functions and the two handler names. Each call takes a trigger's name,
 * finds the trigger in SceneTriggers and acts on it; the handler names are stored there as plain
 * strings, which the triggers read when objects enter or leave.
 */
#include "game/TriggerBinding.h"

#include "core/log/Log.h"
#include "game/SceneTriggers.h"
#include "game/Trigger.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

#include <string>

namespace qm {

namespace {

std::string text(const luabind::object& value)
{
    // Values of another Lua type, numbers included, become an empty string, so assigning nil to
    // onEnter or onLeave clears the handler name.
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

Trigger* named(const SceneTriggers& triggers, const std::string& name)
{
    Trigger* trigger = triggers.find(name.c_str());
    if (!trigger)
        Log::scriptError(" Can't find trigger with name [%s]", name.c_str());
    return trigger;
}

std::string onEnter(SceneTriggers& triggers)
{
    return triggers.onEnter;
}

void setOnEnter(SceneTriggers& triggers, luabind::object name)
{
    triggers.onEnter = text(name);
}

std::string onLeave(SceneTriggers& triggers)
{
    return triggers.onLeave;
}

void setOnLeave(SceneTriggers& triggers, luabind::object name)
{
    triggers.onLeave = text(name);
}

bool enable(SceneTriggers& triggers, luabind::object name, luabind::object on)
{
    Trigger* trigger = named(triggers, text(name));
    // The result tells whether the switch succeeded, not the new state: turning a trigger off
    // successfully answers true. Nil counts as off and is tested before the cast.
    return trigger && trigger->setEnabled(luabind::type(on) != LUA_TNIL && luabind::object_cast<bool>(on));
}

bool test(SceneTriggers& triggers, luabind::object name)
{
    // Asks find directly instead of named, so testing for a missing trigger logs no script error.
    return triggers.find(text(name).c_str()) != nullptr;
}

int32_t count(SceneTriggers& triggers, luabind::object name)
{
    Trigger* trigger = named(triggers, text(name));
    // A missing trigger also gives 0, but named has logged a script error by then.
    return trigger ? trigger->inside() : 0;
}

} // namespace

void registerTriggerClass(lua_State* state, SceneTriggers& triggers)
{
    using namespace luabind;
    // The class is registered before the global is set, because luabind needs it to turn the
    // reference into a Lua value.
    module(state)[class_<ScriptRef<SceneTriggers>>("Trigger")
                      .property("onEnter", scriptMethod<&onEnter>, scriptSetter<&setOnEnter>)
                      .property("onLeave", scriptMethod<&onLeave>, scriptSetter<&setOnLeave>)
                      .def("classof", &scriptClassOf<SceneTriggers>)
                      .def("enable", scriptMethod<&enable>)
                      .def("test", scriptMethod<&test>)
                      .def("count", scriptMethod<&count>)];
    globals(state)["trigger"] = ScriptRef<SceneTriggers>(&triggers);
}

} // namespace qm
