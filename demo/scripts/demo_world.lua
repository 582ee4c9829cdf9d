-- The demo room's world: the hero, a walking character, becomes the main character and
-- walks into the door's trigger, to the spawn point over it; the panel gets a position
-- controller that keeps its slide within limits, the trigger "door" is enabled, and
-- anything entering it ends the run. It rains.

function demo_start_world()
    demo_hero_start()
    log("demo: main character " .. tostring(world:setMainCharacter("hero")))
    local panel = world:object("panel")
    if panel and panel:add_control("Position") then
        panel:control():setLimits(1, 0.5, 0)
        log("demo: panel " .. panel:control():classof())
    end
    trigger.onEnter = "onDemoTriggerEnter"
    log("demo: trigger door " .. tostring(trigger:enable("door", true)))
    world.weather = 2
    log("demo: rain " .. tostring(world:rain(true)))
    -- One that cannot walk is an error: it drops in instead.
    if not demo_hero_walk("spawn") then
        log("demo: error: the hero cannot walk, dropped " .. tostring(world:object("hero"):teleport("spawn", 0)))
    end
end

function onDemoTriggerEnter(object, name)
    log("demo: " .. object .. " entered " .. name .. " (" .. trigger:count(name) .. " inside)")
    world:quitGame()
end
