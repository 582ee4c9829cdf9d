#include "engine/EngineOverlay.h"

#include "engine/EngineCore.h"
#include "engine/EngineStillFrameHost.h"
#include "render/RenderCore.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"
#include "ui/GuiSystem.h"
#include "ui/StillFrameScript.h"

#include <memory>

namespace qm {

void attachOverlay(EngineCore& e)
{
    auto gui = std::make_unique<GuiSystem>(e.renderCore.get());
    gui->setHost(std::make_unique<EngineStillFrameHost>(e));
    StillFrameData& overlay = gui->stillFrames();
    overlay.setScriptHost(e.scriptHost.get());
    e.scriptHost->registrations().set(ScriptRegistrations::kStillFrame,
                                      [&overlay](lua_State* L) { registerStillFrameClasses(L, overlay); });
    e.renderCore->setOverlay(std::move(gui));
}

GuiSystem* engineGui(EngineCore& e)
{
    return e.renderCore ? dynamic_cast<GuiSystem*>(&e.renderCore->overlay()) : nullptr;
}

} // namespace qm
