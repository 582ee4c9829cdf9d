-- The hero walks: a character controller on the room's grid, sent from waypoint to waypoint
-- by the game's flow; it reports when it has arrived.

function demo_hero_start()
    local hero = world:object("hero")
    log("demo: hero walks " .. tostring(hero ~= nil and hero:add_control("character")))
end

-- Sends the hero to a waypoint; `done` names the handler called on arrival.
function demo_hero_walk(waypoint, done)
    local control = world:object("hero"):control()
    if not control then
        return false
    end
    local going = control:go2waypoint(waypoint)
    control:setEvent("onmovedone", done or "onDemoHeroArrived")
    log("demo: hero to " .. waypoint .. " " .. tostring(going))
    return going
end

function onDemoHeroArrived(name)
    log("demo: " .. name .. " arrived")
end
