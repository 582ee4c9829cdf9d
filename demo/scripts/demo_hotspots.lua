-- The demo room's screen hotspots: the screen "room" is chosen and its layers listed; the
-- world's layer handlers log what comes under the cursor.

function demo_start_hotspots()
    actions.screen = "room"
    world:setEvent(onActionLayerOver, "onDemoHotspotOver")
    log("demo: hotspots " .. actions.screen .. " " .. actions:layer_count() .. " " .. actions:layer_name(1)
        .. " " .. actions:layer_sorted_name(1) .. " " .. world:getActionLayer())
end

function onDemoHotspotOver(w)
    log("demo: hotspot " .. w:getActionLayer())
end
