#include "script/bindings/TimerBinding.h"

#include "script/TimerCoreAPI.h"

#include <luabind/luabind.hpp>

namespace qm {
namespace {

template <class T>
const char* classOf(const T&)
{
    return T::kClassName;
}

TimerCore* globalTimers(TimerCoreAPI& api)
{
    return &api.global();
}

TimerCore* sceneTimers(TimerCoreAPI& api)
{
    return api.sceneTimers();
}

bool coreDebug(const TimerCore& core)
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

int32_t timerCount(const TimerCore& core)
{
    return int32_t(core.count());
}

std::string timerName(const TimerItem& item)
{
    return item.name();
}

void setElapsed(TimerItem& item, double elapsed)
{
    item.setElapsed(elapsed);
}

std::string eventOf(const TimerItem& item, int32_t slot)
{
    return const_cast<TimerItem&>(item).events().get(slot);
}

bool setEventOf(TimerItem& item, int32_t slot, const char* name)
{
    return item.setEvent(slot, name);
}

void setLoop(TimerItem& item, bool loop)
{
    item.setLoop(loop);
}

} // namespace

void registerTimerClasses(lua_State* state, TimerCoreAPI& timers)
{
    using namespace luabind;
    module(state)[(class_<TimerCoreAPI>("TimerCoreAPI")
                      .def("classof", &classOf<TimerCoreAPI>)
                      .def("getGlobal", &globalTimers)
                      .def("get", &sceneTimers),
                  class_<TimerCore>("TimerCore")
                      .def("classof", &classOf<TimerCore>)
                      .property("debug", &coreDebug, &setCoreDebug)
                      .def("create", &createTimer)
                      .def("create_system", &createSystemTimer)
                      .def("get", &TimerCore::get)
                      .def("test", &TimerCore::test)
                      .def("delete", &TimerCore::remove)
                      .def("count", &timerCount),
                  class_<TimerItem>("Timer")
                      .def("classof", &classOf<TimerItem>)
                      .property("id", &timerName)
                      .property("elapsed", &TimerItem::elapsed, &setElapsed)
                      .property("period", &TimerItem::period, &TimerItem::setPeriod)
                      .property("loop", &TimerItem::loop, &setLoop)
                      .def("set", &TimerItem::set)
                      .def("stop", &TimerItem::stop)
                      .def("setEvent", &setEventOf)
                      .def("getEvent", &eventOf))];
    globals(state)["timersAPI"] = &timers;
}

} // namespace qm
