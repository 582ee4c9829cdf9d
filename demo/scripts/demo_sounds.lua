-- The demo's sounds: a global effect played once, which deletes itself when it ends. The
-- script keeps its handle; a call through it after the deletion is refused.

local ACTION_EVENT = 6 -- a timer's "onAction" slot
local STOP_EVENT = 14 -- a sound's "onStop" slot

function demo_play_sounds()
    demo_tone = soundManager:gPlay(SoundManager.Effect, "demo_tone", "tone")
    if demo_tone == nil then
        log("demo: no tone")
        return false
    end
    demo_tone:setEvent(STOP_EVENT, "onDemoToneEnd")
    log("demo: tone playing for " .. string.format("%.1f", demo_tone:duration()) .. " s")
    local check = timersAPI:getGlobal():create("demo_tone_check", 2.0)
    check:setEvent(ACTION_EVENT, "onDemoToneCheck")
    return true
end

function onDemoToneEnd(sound)
    log("demo: tone ended")
    return true
end

function onDemoToneCheck(timer)
    if demo_tone:play() == nil then
        log("demo: the ended tone is gone")
    end
    return true
end
