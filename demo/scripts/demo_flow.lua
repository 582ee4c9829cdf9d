-- The whole game, step by step, each step logged as "demo: <step>". The menu's Start loads
-- the room behind the loading handlers; the hero becomes the main character on the 2d
-- screen "main" and walks into the door's trigger, and once it stands at the door the
-- greeting starts; clicks on the door's hotspot advance the quest; F5 saves, the saves are
-- listed, values change and a queued restore brings back what was saved; then a typed
-- name, an applied option (Esc), game over and the end. The player's clicks and keys move
-- it on; one that comes before its step is ignored.

local SAVE = "quick"
local DIALOG_NAME = "demo.intro"
local flow = { step = "menu", greeted = false }

function demo_flow_start()
    game.onStartProgress = "onDemoLoadStart"
    game.onProgress = "onDemoProgress"
    game.onFinishProgress = "onDemoLoadFinish"
    log("demo: menu table " .. tostring(globals:get("menu_screen"):image_Create()))
    local title = stillframe:get("menu_title1")
    log("demo: menu title " .. tostring(title ~= nil))
end

-- A new overlay image over a rectangle of the 1024 x 768 screen, drawn at its order.
local function demo_flow_image(name, x, y, width, height, order)
    local image = stillframe:create(name)
    image.x, image.y, image.width, image.height, image.order = x, y, width, height, order
    return image
end

-- The room's corner shows the demo's movie, scaled to 160 x 80: setting a video sizes the
-- item to the movie's frames, so the size is set after it.
function demo_flow_movie()
    local movie = demo_flow_image("room_movie", 832, 24, 160, 80, 5)
    local shown = movie:setVideo("demo_intro")
    movie.width, movie.height = 160, 80
    log("demo: movie " .. tostring(shown) .. " " .. movie.width .. "x" .. movie.height)
end

-- The dialog's subtitles: a line of yellow text along the bottom of the screen, hidden
-- until a voice speaks.
function demo_flow_subtitle_line()
    local line = demo_flow_image("subtitle", 112, 680, 800, 48, 30)
    line.color:set(1, 1, 0.25)
    line.visible = false
end

-- After the load: the main character, the 2d camera on the screen "main", the quest, the
-- trigger at the door and the handlers of the room; then the hero walks to the door.
function demo_flow_enter_room()
    if game:state() ~= 1 then
        return
    end
    flow.step = "room"
    -- Lights have no object list and the World method "light" hides behind the property of
    -- that name: the fire stands for the room's objects.
    log("demo: room " .. game.scene .. " fire " .. tostring(world:particle("fire") ~= nil))
    demo_hero_start()
    log("demo: main character " .. tostring(world:setMainCharacter("hero")))
    actions.screen = "main"
    world.camera = World.Sprite
    -- A scene's sprites start hidden: the screen is shown.
    local screen = world:sprite("main")
    screen:show()
    screen:element_show("door=shut")
    log("demo: camera " .. world.camera .. " screen " .. actions.screen .. " (" .. screen:element_count() .. " elements, "
        .. screen:element_name(1) .. " " .. tostring(screen:element_visible("door=shut")) .. ")")
    demo_flow_movie()
    demo_flow_subtitle_line()
    demo_start_quest()
    world:setEvent(onActionLayerOver, "onDemoHotspotOver")
    trigger.onEnter = "onDemoFlowTrigger"
    log("demo: trigger trig_door " .. tostring(trigger:enable("trig_door", true)))
    input.button.onAction = "onDemoFlowClick"
    input.button.onQuickSave = "onDemoFlowQuickSave"
    input.button.onOpenMainMenu = "onDemoFlowOptions"
    demo_flow_walk()
end

-- The hero walks to the door. One that cannot walk is an error: it is placed there.
function demo_flow_walk()
    if demo_hero_walk("door_front", "onDemoFlowArrived") then
        return
    end
    local hero = world:object("hero")
    log("demo: error: the hero cannot walk, placed at door_front "
        .. tostring(hero ~= nil and hero:teleport("door_front", 0)))
    flow.arrived = true
end

function onDemoFlowArrived(name)
    log("demo: " .. name .. " arrived at door_front")
    flow.arrived = true
    demo_flow_greet()
end

function onDemoFlowTrigger(object, name)
    log("demo: " .. object .. " entered " .. name .. " (" .. trigger:count(name) .. " inside)")
    if name == "trig_door" then
        flow.at_door = true
        demo_flow_greet()
    end
end

-- The greeting's animation takes the hero's body: it waits until the hero stands at the door.
function demo_flow_greet()
    if flow.greeted or not (flow.arrived and flow.at_door) then
        return
    end
    flow.greeted = true
    local dialog = dlg:createMain(DIALOG_NAME)
    dialog.onStarted = "onDemoDialogStarted"
    dialog.onPhraseStarted = "onDemoDialogPhrase"
    dialog.onSubtitleStarted = "onDemoSubtitle"
    dialog.onSubtitleFinished = "onDemoSubtitleEnd"
    dialog.onFinished = "onDemoDialogFinished"
    log("demo: dialog play " .. tostring(dialog:play(1)))
end

function onDemoDialogStarted(name)
    log("demo: dialog started " .. name)
end

function onDemoDialogPhrase(name)
    log("demo: phrase " .. dlg:get(name).phrase)
end

-- The subtitle: a line of text along the bottom of the screen while the voice speaks.
function onDemoSubtitle(name, folder, voice)
    local text = locales:get("dialog." .. voice)
    log("demo: subtitle " .. folder .. " " .. voice .. " [" .. tostring(text and text.value) .. "]")
    local line = stillframe:get("subtitle")
    line:setText(text, 2, "menu.center")
    line.visible = true
end

function onDemoSubtitleEnd(name, folder, voice)
    log("demo: subtitle end " .. voice)
    local line = stillframe:get("subtitle")
    if line then
        line.visible = false
    end
end

function dlg_demo_dialog_step(name, dialog, argument, object)
    log("demo: dialog step " .. argument)
end

-- After the greeting the door's hotspot answers clicks.
function onDemoDialogFinished(name)
    log("demo: dialog finished " .. dlg:get(name).phrase)
    quest:setAction("demo_quest", "door", 0)
    flow.step = "door"
end

function onDemoFlowClick()
    local layer = world:getActionLayer()
    log("demo: click " .. layer)
    if layer == "door" and flow.step == "door" then
        demo_use_door()
        if quest:getMode("demo_quest", "door") == "open" then
            local screen = world:sprite("main")
            screen:element_hide("door=shut")
            screen:element_show("door=open")
            log("demo: screen " .. actions.screen .. " (" .. screen:element_count() .. " elements, door=open "
                .. tostring(screen:element_visible("door=open")) .. ")")
            flow.step = "opened"
        end
    end
    return true
end

-- What the restore must bring back: scene, quest values, trigger count, cursor, phrase.
function demo_flow_state()
    local dialog = dlg:test(DIALOG_NAME) and dlg:get(DIALOG_NAME)
    return string.format("scene %s door %s/%d trigger %d cursor %d,%d phrase %s", game.scene,
        quest:getMode("demo_quest", "door"), quest:getAction("demo_quest", "door"), trigger:count("trig_door"),
        input.cursor.x, input.cursor.y, tostring(dialog and dialog.phrase))
end

function onDemoFlowQuickSave()
    log("demo: onQuickSave")
    if flow.step ~= "opened" then
        return true
    end
    flow.saved = demo_flow_state()
    log("demo: quick save " .. tostring(game:save(SAVE)) .. " " .. flow.saved)
    game:dir_build()
    local names = {}
    for i = 0, game:dir_count() - 1 do
        names[#names + 1] = game:dir_name(i)
    end
    log("demo: saves [" .. table.concat(names, ",") .. "]")
    -- Everything the restore brings back is changed first.
    quest:setMode("demo_quest", "door", "broken")
    quest:setAction("demo_quest", "door", -1)
    trigger:enable("trig_door", false)
    input.cursor:set(10, 10)
    dlg:delete(DIALOG_NAME)
    log("demo: changed " .. demo_flow_state())
    flow.step = "restore"
    sendEvent("demo_flow_restore")
    return true
end

function demo_flow_restore()
    game:restore(SAVE)
    log("demo: restored " .. game:state() .. " " .. game.scene)
    -- A restored game starts in the game camera: back to the room's screen.
    world.camera = World.Sprite
    local now = demo_flow_state()
    log("demo: after restore " .. now)
    log("demo: as saved " .. tostring(now == flow.saved))
    flow.step = "name"
    demo_flow_ask_name()
end

-- The name screen went with the menu's still frames: it is made again for the edit box.
function demo_flow_ask_name()
    globals:get("name_screen"):image_Create()
    unicode_edit.max_length = 16
    unicode_edit.onFinish = "onDemoFlowNameDone"
    log("demo: name edit " .. tostring(unicode_edit:edit(stillframe:get("name_field1"), globals:get("player.name"), true)))
end

function onDemoFlowNameDone()
    log("demo: name [" .. tostring(globals:get("player.name").value) .. "]")
    flow.step = "options"
end

function onDemoFlowOptions()
    if flow.step ~= "options" then
        return true
    end
    onDemoOptions()
    flow.step = "over"
    sendEvent("demo_flow_game_over")
    return true
end

function demo_flow_game_over()
    log("demo: game over " .. tostring(game:gameOver()) .. " [" .. game.scene .. "]")
    log("demo: quit")
    world:quitGame()
end
