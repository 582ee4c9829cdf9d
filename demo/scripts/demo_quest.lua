-- The demo's quest "demo_door": the room's door is locked when the quest starts and the
-- hero opens it with the key; its state is saved with the game.

function demo_start_quest()
    log("demo: quest " .. tostring(quest:begin("demo_door")))
    quest:event("start")
    quest:run()
end

function demo_use_door()
    quest:action("door", "use")
    quest:run()
    log("demo: door " .. quest:getMode("demo_door", "door"))
end

function quest_demo_lock()
    quest:setMode("demo_door", "door", "locked")
    log("demo: door locked")
    quest:run()
end

function quest_demo_has_key()
    return true
end

function quest_demo_open()
    quest:setMode("demo_door", "door", "open")
    log("demo: door opened with the " .. quest:arg1())
    quest:run()
end

function quest_demo_say()
    log("demo: " .. quest:arg1())
    quest:run()
end
