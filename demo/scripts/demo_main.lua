-- The demo game's start: the engine runs system_reset, then game_start.

function system_script_precompilation()
end

function system_reset()
    log("demo: system_reset")
    return true
end

function game_start()
    local title = locales:get("system.SF_ui_title").value
    log("demo: game_start [" .. tostring(title) .. "]")
    demo_start_timers()
    demo_play_sounds()
    demo_start_input()
    demo_start_menu()
    demo_start_name()
    demo_start_options()
    demo_flow_start()
    demo_start_game()
    return true
end
