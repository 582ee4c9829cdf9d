/*
 * Makes the timer system usable from Lua through luabind. The small functions here each take a
 * reference to a C++ object first and forward to one member of it; scriptMethod and scriptSetter
 * wrap them for the class table at the end. A script starts at the global timersAPI, takes a core
 * from it with getGlobal or get, and creates or looks up timers on that core. The functions keep
 * no state of their own.
 */
#include "script/bindings/TimerBinding.h"

#include "script/ScriptBinding.h"
#include "script/TimerCoreAPI.h"

#include <luabind/luabind.hpp>

namespace qm {
namespace {

TimerCore* globalTimers(TimerCoreAPI& api)
{
    // The API returns the global core by reference, so this address is not null.
    return &api.global();
}

TimerCore* sceneTimers(TimerCoreAPI& api)
{
    // Handed over as a pointer, unlike the global core, so a null from the API would go on to the
    // wrapper unchanged.
    return api.sceneTimers();
}

bool coreDebug(TimerCore& core)
{
    return core.debug();
}

void setCoreDebug(TimerCore& core, bool debug)
{
    core.setDebug(debug);
}

TimerItem* createTimer(TimerCore& core, const char* name, double period)
{
    return core.create(name, period);
}

TimerItem* createSystemTimer(TimerCore& core, const char* name, double period)
{
    return core.createSystem(name, period);
}

TimerItem* getTimer(TimerCore& core, const char* name)
{
    return core.get(name);
}

bool testTimer(TimerCore& core, const char* name)
{
    return core.test(name);
}

bool deleteTimer(TimerCore& core, const char* name)
{
    return core.remove(name);
}

int32_t timerCount(TimerCore& core)
{
    return int32_t(core.count());
}

// The text leaves as a std::string by value, so what the script holds does not depend on the
// timer's own storage.
std::string timerName(TimerItem& item)
{
    return item.name();
}

double elapsedOf(TimerItem& item)
{
    return item.elapsed();
}

void setElapsed(TimerItem& item, double elapsed)
{
    item.setElapsed(elapsed);
}

double periodOf(TimerItem& item)
{
    return item.period();
}

void setPeriod(TimerItem& item, double period)
{
    item.setPeriod(period);
}

bool loopOf(TimerItem& item)
{
    return item.loop();
}

void setLoop(TimerItem& item, bool loop)
{
    item.setLoop(loop);
}

// Separate from the period property: "set" goes through TimerItem::set, an assignment to "period"
// through setPeriod.
void setTimer(TimerItem& item, double period)
{
    item.set(period);
}

void stopTimer(TimerItem& item)
{
    item.stop();
}

std::string eventOf(TimerItem& item, int32_t slot)
{
    return item.events().get(slot);
}

bool setEventOf(TimerItem& item, int32_t slot, const char* name)
{
    return item.setEvent(slot, name);
}

} // namespace

void registerTimerClasses(lua_State* state, TimerCoreAPI& timers)
{
    using namespace luabind;
    // Properties bound without a setter, here "id" of Timer, are read-only to scripts.
    module(state)[(class_<ScriptRef<TimerCoreAPI>>("TimerCoreAPI")
                      .def("classof", &scriptClassOf<TimerCoreAPI>)
                      .def("getGlobal", scriptMethod<&globalTimers>)
                      .def("get", scriptMethod<&sceneTimers>),
                  class_<ScriptRef<TimerCore>>("TimerCore")
                      .def("classof", &scriptClassOf<TimerCore>)
                      .property("debug", scriptMethod<&coreDebug>, scriptSetter<&setCoreDebug>)
                      .def("create", scriptMethod<&createTimer>)
                      .def("create_system", scriptMethod<&createSystemTimer>)
                      .def("get", scriptMethod<&getTimer>)
                      .def("test", scriptMethod<&testTimer>)
                      .def("delete", scriptMethod<&deleteTimer>)
                      .def("count", scriptMethod<&timerCount>),
                  class_<ScriptRef<TimerItem>>("Timer")
                      .def("classof", &scriptClassOf<TimerItem>)
                      .property("id", scriptMethod<&timerName>)
                      .property("elapsed", scriptMethod<&elapsedOf>, scriptSetter<&setElapsed>)
                      .property("period", scriptMethod<&periodOf>, scriptSetter<&setPeriod>)
                      .property("loop", scriptMethod<&loopOf>, scriptSetter<&setLoop>)
                      .def("set", scriptMethod<&setTimer>)
                      .def("stop", scriptMethod<&stopTimer>)
                      .def("setEvent", scriptMethod<&setEventOf>)
                      .def("getEvent", scriptMethod<&eventOf>))];
    // Assigned after the classes are registered, because luabind can convert a ScriptRef to a Lua
    // value only once its class is known.
    globals(state)["timersAPI"] = ScriptRef<TimerCoreAPI>(&timers);
}

} // namespace qm
