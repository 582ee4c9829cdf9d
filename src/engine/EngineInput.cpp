/*
 * Wires the input manager to the engine and lets two environment variables replace live input and
 * the real clock. attachInputServices does the plain wiring first, then applies the clock, then
 * picks the input source, and a failing clock setting means the source is not looked at. Unset or
 * empty variables keep the defaults and count as success. An input file is read, parsed and set up
 * before the manager receives anything from it, so a bad file leaves the manager's current system
 * in place.
 */
#include "engine/EngineInput.h"

#include "core/log/Log.h"
#include "core/time/TimeManager.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "engine/EngineInputHooks.h"
#include "engine/ThisMainWindow.h"
#include "input/InputBinding.h"
#include "input/InputManager.h"
#include "input/InputScriptPlayer.h"
#include "input/InputVirtualDevices.h"
#include "platform/input/scripted/ScriptedInput.h"
#include "render/RenderDevice.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm {

namespace {

constexpr std::string_view kScriptedPrefix = "scripted:";
constexpr std::string_view kFixedPrefix = "fixed:";
constexpr double kLongestFixedStep = 1.0;

void registerInputClasses(EngineCore& e)
{
    ScriptRegistrations& r = e.scriptHost->registrations();
    InputVirtualDevices& devices = e.input->virtualDevices();
    // The lambda holds the manager's virtual devices by reference, so the input manager must still
    // exist whenever this registration runs.
    r.set(ScriptRegistrations::kInputCore, [&devices](lua_State* L) { registerInputCoreClass(L, devices); });
    r.set(ScriptRegistrations::kInputSetup, &registerInputSetupClass);
    r.set(ScriptRegistrations::kInputCursor, &registerInputCursorClass);
    r.set(ScriptRegistrations::kInputButton, &registerInputButtonClass);
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    // Inserting an empty buffer sets the fail bit on text, not on in, so an empty file still reads
    // as success with an empty string.
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

// QM_INPUT=scripted:<file> plays the file on the scripted backend; without it SDL serves.
bool chooseInputSystem(EngineCore& e)
{
    const char* value = std::getenv("QM_INPUT");
    if (!value || !*value)
        return true;
    const std::string_view choice(value);
    if (choice.substr(0, kScriptedPrefix.size()) != kScriptedPrefix)
        return Log::error("QM_INPUT: unknown input \"%s\" (choice: scripted:<file>)", value);
    const std::string path(choice.substr(kScriptedPrefix.size()));
    std::string text;
    if (!readFile(path, text))
        return Log::error("QM_INPUT: cannot read input file [%s]", path.c_str());
    InputScript script;
    std::string error;
    if (!parseInputScript(text, script, error))
        return Log::error("QM_INPUT: input file [%s]: %s", path.c_str(), error.c_str());
    auto system = std::make_unique<input::ScriptedInput>();
    // The player is built on the system by reference; moving the unique_ptr below changes the
    // owner but not the object's address.
    auto player = std::make_unique<InputScriptPlayer>(*system, std::move(script));
    if (!player->setUp(error))
        return Log::error("QM_INPUT: input file [%s]: %s", path.c_str(), error.c_str());
    player->setTextSink([](std::u16string_view units) { ThisMainWindow::translateKeyToCharacters(units); });
    e.input->useSystem(std::move(system));
    e.input->usePlayer(std::move(player));
    Log::systemInfo("Input played from [%s]", path.c_str());
    return true;
}

// QM_CLOCK=fixed:<seconds>: every frame is that long and nothing waits for real time.
bool applyClock(EngineCore& e)
{
    const char* value = std::getenv("QM_CLOCK");
    if (!value || !*value)
        return true;
    // The value is parsed before the three settings below, so a malformed clock changes none of
    // them.
    const std::optional<double> step = parseFixedClock(value);
    if (!step)
        return Log::error("QM_CLOCK: unknown clock \"%s\" (choice: fixed:<seconds>)", value);
    e.time->setFixedStep(*step);
    e.renderDevice->setFramePacing(false);
    e.input->setFixedClock(true);
    return true;
}

} // namespace

std::optional<double> parseFixedClock(std::string_view text)
{
    if (text.substr(0, kFixedPrefix.size()) != kFixedPrefix)
        return std::nullopt;
    text.remove_prefix(kFixedPrefix.size());
    double seconds = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole rest must be a number, so "fixed:0.02s" is refused. The negated comparison also
    // turns away NaN, which from_chars can parse, and infinity falls to the upper bound.
    // "fixed:0.02" gives 0.02 and "fixed:1" is accepted, but "fixed:0" and "fixed:1.5" are not.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0.0) || seconds > kLongestFixedStep)
        return std::nullopt;
    return seconds;
}

bool attachInputServices(EngineCore& e)
{
    e.input->setHooks(std::make_unique<EngineInputHooks>(e));
    e.input->setWindow(&e.mainWindow->window());
    e.input->setResourceLog((e.debugFlags & DEBUG_RESOURCE_LOG) != 0);
    registerInputClasses(e);
    return applyClock(e) && chooseInputSystem(e);
}

} // namespace qm
