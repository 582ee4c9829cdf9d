-- The demo's name entry: a screen built from the globals' variable table "name_screen"
-- with localised texts in the demo's fonts, and an edit box that F8 opens; RETURN hands the
-- typed name to the script.

function demo_start_name()
    input.button.onF8 = "onDemoNameEdit"
    log("demo: name screen " .. tostring(globals:get("name_screen"):image_Create()))
end

function onDemoNameEdit()
    unicode_edit.onFinish = "onDemoNameDone"
    unicode_edit.max_length = 16
    local field = stillframe:get("name_field1")
    log("demo: name edit " .. tostring(unicode_edit:edit(field, globals:get("player.name"), true)))
    -- With the console switched on ([debug] console), the log's lines are on screen.
    if stillframe.count > 96 then
        log("demo: console line shown " .. tostring(stillframe:get("console_47_0").visible))
    end
    return true
end

function onDemoNameDone()
    log("demo: name [" .. tostring(globals:get("player.name").value) .. "]")
end
