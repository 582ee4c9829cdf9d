// Input files: parsed, then played frame by frame into the scripted input backend.
#include "FuzzSupport.h"
#include "input/InputScript.h"
#include "input/InputScriptPlayer.h"
#include "platform/input/scripted/ScriptedInput.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::InputScript script;
    std::string error;
    if (!qm::parseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), script, error))
        return 0;
    // The last frame is taken before the script is moved into the player. A script whose final
    // event is at frame 12 gives play(12); one without events gives play(0).
    const std::uint32_t last = script.events.empty() ? 0 : script.events.back().frame;
    qm::input::ScriptedInput system;
    qm::InputScriptPlayer player(system, std::move(script));
    if (!player.setUp(error))
        return 0;
    // The sink drops its text, as only the playing matters here.
    player.setTextSink([](std::u16string_view) {});
    player.play(last);
    return 0;
}
