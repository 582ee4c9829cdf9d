-- The demo's options menu: the main-menu key (Esc) changes a few options and applies them.
-- At the start the options are logged as the devices run with them.

function demo_start_options()
    setup:init()
    log(string.format("demo: options mouse %.1f camera %.1f music %.0f gamma %.0f shadows %i subtitles %s",
        setup:mouse(), setup:camera(), setup:volume(4), setup:VGamma(), setup:GShadows(),
        tostring(setup:subtitles())))
    input.button.onOpenMainMenu = "onDemoOptions"
end

function onDemoOptions()
    setup:setMouse(75)
    setup:setCamera(20)
    setup:setVolume(4, 25)
    setup:setVGamma(60)
    setup:setGShadows(GameSetup.ShadowSoft)
    setup:setSubtitles(false)
    log("demo: options applied " .. tostring(setup:apply()))
    return true
end
