-- The demo's menu: two overlay images that light up under the cursor and answer clicks.
-- "Start" asks for the scene load by a delayed call, as handlers must.

local MENU = {
    { name = "menu_start", y = 300 },
    { name = "menu_quit", y = 380 },
}

function demo_start_menu()
    for _, entry in ipairs(MENU) do
        local img = stillframe:create(entry.name)
        img:set("menu_button")
        img.x = 412
        img.y = entry.y
        img.width = 200
        img.height = 60
        img.order = 10
        img:setEvent(0, "onMenuOver")
        img:setEvent(1, "onMenuOut")
        img:setEvent(2, "onMenuDown")
        img:setEvent(3, "onMenuUp")
    end
    -- The menu is a Stillframe screen (camera mode 6) where the program offers the mode.
    if pcall(function() world.camera = 6 end) then
        log("demo: menu in stillframe mode")
    end
    log("demo: menu shown " .. stillframe.count)
end

function onMenuOver(img)
    img.color:set(1, 1, 1)
    log("demo: over " .. img:getName())
end

function onMenuOut(img)
    img.color:set(0.5, 0.5, 0.5)
    log("demo: out " .. img:getName())
end

function onMenuDown(img)
    img:setEffect(Image.Hide, 0.2)
    log("demo: down " .. img:getName())
end

function onMenuUp(img)
    log("demo: click " .. img:getName())
    if img:getName() == "menu_start" then
        sendEvent("onMenuStart")
    end
end

function onMenuStart()
    log("demo: load " .. tostring(game:load("demo_room")))
    demo_flow_enter_room()
    return true
end
