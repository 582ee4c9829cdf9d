-- The demo room's screen hotspots: the screen "main" is chosen with the cursor camera and
-- its layers listed; the world's layer handler logs what comes under the cursor, and a
-- click on the door's hotspot uses the door (demo_hotspot_click, from the click handler).

function demo_start_hotspots()
    actions.screen = "main"
    quest:setAction("demo_quest", "window", 0)
    world:setEvent(onActionLayerOver, "onDemoHotspotOver")
    world.camera = World.DialogCursor
    log("demo: hotspots " .. actions.screen .. " " .. actions:layer_count() .. " " .. actions:layer_name(1)
        .. " " .. actions:layer_sorted_name(1) .. " " .. world:getActionLayer())
end

function onDemoHotspotOver(w)
    log("demo: hotspot " .. w:getActionLayer())
end

-- True when the click fell on a hotspot.
function demo_hotspot_click()
    local layer = world:getActionLayer()
    if layer == "none" then
        return false
    end
    log("demo: click " .. layer)
    if layer == "door" then
        demo_use_door()
    end
    return true
end
