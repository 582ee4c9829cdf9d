-- The demo's input handlers: the left mouse button's click and the quick-save key.

function demo_start_input()
    input.button.onAction = "onDemoAction"
    input.button.onQuickSave = "onDemoQuickSave"
end

function onDemoAction()
    log("demo: onAction")
    demo_hotspot_click()
    return true
end

function onDemoQuickSave()
    log("demo: onQuickSave")
    return true
end
