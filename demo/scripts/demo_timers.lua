-- A looping global timer that counts the seconds the demo has run.

local ACTION_EVENT = 6 -- the timer's "onAction" slot

function demo_start_timers()
    local period = globals:get("demo.tick_period").value
    local timer = timersAPI:getGlobal():create("demo_tick", period)
    timer.loop = true
    timer:setEvent(ACTION_EVENT, "onDemoTick")
end

function onDemoTick(timer)
    local ticks = globals:get("demo.ticks")
    ticks.value = ticks.value + 1
    log("demo: tick " .. ticks.value)
    return true
end
