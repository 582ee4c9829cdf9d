-- The demo's sounds: a global effect played once, which deletes itself when it ends.

local STOP_EVENT = 14 -- a sound's "onStop" slot

function demo_play_sounds()
    local tone = soundManager:gPlay(SoundManager.Effect, "demo_tone", "tone")
    if tone == nil then
        log("demo: no tone")
        return false
    end
    tone:setEvent(STOP_EVENT, "onDemoToneEnd")
    log("demo: tone playing for " .. string.format("%.1f", tone:duration()) .. " s")
    return true
end

function onDemoToneEnd(sound)
    log("demo: tone ended")
    return true
end
