#pragma once

struct lua_State;

namespace qm {

class TimerCoreAPI;

// The script classes "TimerCoreAPI", "TimerCore" and "Timer" and the global "timersAPI".
void registerTimerClasses(lua_State* state, TimerCoreAPI& timers);

} // namespace qm
