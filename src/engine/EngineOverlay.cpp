/*
 * Assembles the user interface overlay and hands it to the render core, which owns it from then
 * on. The script registrations and the variable frame builder keep references to parts inside it,
 * and engineGui finds it again through the render core.
 */
#include "engine/EngineOverlay.h"

#include "core/config/IniFile.h"
#include "engine/EngineCore.h"
#include "engine/EngineStillFrameHost.h"
#include "render/RenderCore.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"
#include "script/ScriptVariableDatabases.h"
#include "ui/GuiSystem.h"
#include "script/bindings/VariableBinding.h"
#include "ui/StillFrameScript.h"
#include "ui/VariableFrames.h"

#include <memory>

namespace qm {

void attachOverlay(EngineCore& e)
{
    auto gui = std::make_unique<GuiSystem>(e.renderCore.get());
    gui->setHost(std::make_unique<EngineStillFrameHost>(e));
    gui->attachFonts(*e.resources);
    bool console = false;
    e.config->category("debug").variable("console").getBool(console, false);
    gui->console().enabled = console;
    // This reference and the one to the input box stay valid after the move below, since only the
    // owning pointer moves, not the GuiSystem.
    StillFrameData& overlay = gui->stillFrames();
    overlay.setScriptHost(e.scriptHost.get());
    UnicodeInputBox& box = gui->inputBox();
    e.scriptHost->registrations().set(ScriptRegistrations::kStillFrame, [&overlay, &box](lua_State* L) {
        registerStillFrameClasses(L, overlay);
        registerUnicodeEditClass(L, box);
    });
    // Null without script variables; the frame builder then receives no locales.
    ScriptVariable* locales = e.scriptVariables ? &e.scriptVariables->locales.root() : nullptr;
    setVariableFrameBuilder(
        [&overlay, locales](ScriptVariable& node) { return buildFramesFromVariable(node, overlay, locales); });
    e.renderCore->setOverlay(std::move(gui));
}

void deleteConsoleLines(EngineCore& e)
{
    if (GuiSystem* gui = engineGui(e))
        gui->deleteConsoleLines();
}

GuiSystem* engineGui(EngineCore& e)
{
    // Null when there is no render core or when its overlay is of another type.
    return e.renderCore ? dynamic_cast<GuiSystem*>(&e.renderCore->overlay()) : nullptr;
}

} // namespace qm
