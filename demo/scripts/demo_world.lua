-- The demo room's world: the hero becomes the main character, the panel gets a position
-- controller that keeps its slide within limits, the trigger "door" on its way down to the
-- floor is enabled, and the hero landing in it ends the run. It rains.

function demo_start_world()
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
end

function onDemoTriggerEnter(object, name)
    log("demo: " .. object .. " entered " .. name .. " (" .. trigger:count(name) .. " inside)")
    world:quitGame()
end
