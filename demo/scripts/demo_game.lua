-- The demo's game flow, shown in demo mode ([game] demo = yes in game.ini): the room loads
-- from a queued call behind the loading handlers, then the game is saved to a slot, the
-- saves are listed and the slot is restored; once the door is open (a click on its hotspot),
-- the hero falls into the room's trigger.

local SLOT = "slot1"

function demo_start_game()
    if not game:isDemoMode() then
        return
    end
    game.onStartProgress = "onDemoLoadStart"
    game.onProgress = "onDemoProgress"
    game.onFinishProgress = "onDemoLoadFinish"
    sendEvent("demo_load_room")
end

function onDemoLoadStart()
    log("demo: loading starts")
end

function onDemoProgress()
    log("demo: loading progress " .. game.progress)
end

function onDemoLoadFinish()
    log("demo: loading finished")
end

function demo_load_room()
    log("demo: load " .. tostring(game:load("demo_room")) .. " " .. game.scene)
    -- A short camera move over the room: orbit and dolly in, then back to the game camera.
    log("demo: camera " .. tostring(game:camera("1 [1 current r 20,5] 1 [1 .current z 150]")))
    log("demo: lip-sync tracks " .. morphs:count() .. " " .. morphs:name(1))
    demo_start_quest()
    demo_start_hotspots()
    log("demo: save " .. tostring(game:save(SLOT)))
    game:dir_build()
    local names = {}
    for i = 0, game:dir_count() - 1 do
        names[#names + 1] = game:dir_name(i)
    end
    log("demo: saves [" .. table.concat(names, ",") .. "]")
    sendEvent("demo_restore_slot")
end

function demo_restore_slot()
    game:restore(SLOT)
    log("demo: restored " .. game:state() .. " " .. game.scene)
    call("demo_game_done")
    demo_log_quest()
    demo_wait_for_door("demo_start_world")
end
