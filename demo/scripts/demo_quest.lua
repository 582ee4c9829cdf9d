-- The demo's quest "demo_quest": the room's door is locked when the quest starts and opens
-- when the player clicks its hotspot; the quest's values are saved with the game.
-- For the flow: demo_start_quest() begins the quest and raises "start"; demo_use_door() uses
-- the door as a click on it does; demo_log_quest() logs the door's values;
-- demo_wait_for_door(next) switches to the cursor camera and posts the script function next
-- once the door is open, using the door itself when no click came within DOOR_WAIT seconds.

local QUEST = "demo_quest"
local DOOR_WAIT = 6
local ACTION_EVENT = 6 -- the timer's "onAction" slot
local after_door = nil

function demo_start_quest()
    log("demo: quest " .. tostring(quest:begin(QUEST)))
    quest:event("start")
    quest:run()
end

function demo_use_door()
    quest:action("door", "use")
    quest:run()
    log("demo: door " .. quest:getMode(QUEST, "door"))
end

function demo_log_quest()
    log("demo: quest values " .. quest:name() .. " door " .. quest:getMode(QUEST, "door") .. " "
        .. quest:getState(QUEST, "door") .. " " .. quest:getAction(QUEST, "door"))
end

function demo_wait_for_door(next)
    after_door = next
    -- A restored game starts in the game camera: the click needs the cursor.
    world.camera = World.DialogCursor
    local timer = timersAPI:getGlobal():create("demo_door_wait", DOOR_WAIT)
    if timer then
        timer.loop = false
        timer:setEvent(ACTION_EVENT, "onDemoDoorWait")
    end
end

function onDemoDoorWait(timer)
    timer:stop()
    if after_door then
        log("demo: no click on the door")
        demo_use_door()
    end
    return true
end

function quest_demo_lock()
    quest:setMode(QUEST, "door", "locked")
    quest:setState(QUEST, "door", 1)
    quest:setAction(QUEST, "door", 0)
    log("demo: door locked")
    quest:run()
end

function quest_demo_has_key()
    return true
end

function quest_demo_open()
    quest:setMode(QUEST, "door", "open")
    quest:setState(QUEST, "door", 2)
    log("demo: door opened with the " .. quest:arg1())
    if after_door then
        sendEvent(after_door)
        after_door = nil
    end
    quest:run()
end

function quest_demo_say()
    log("demo: " .. quest:arg1())
    quest:run()
end
