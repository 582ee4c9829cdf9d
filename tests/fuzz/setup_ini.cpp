// setup.ini: the bytes parsed as the player's options file and read by the option readers
// (video, sound, controls, key bindings) over the defaults. What they read writes to a new
// file that reads back and writes the same bytes again.
#include "FuzzSupport.h"
#include "core/config/IniFile.h"
#include "game/GameSetup.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"

#include <cstdint>

namespace {

// The options and key bindings of one options file.
struct Options {
    explicit Options(qm::MemoryStream& text)
    {
        config.parse(text, false);
        setup.attachConfig(config, "");
        setup.attachInput(&input.virtualDevices());
        setup.setDefaults(record);
        setup.readFromConfig(record);
    }

    // The options written into an empty store, which writes to out.
    bool write(qm::MemoryStream& out)
    {
        qm::IniFile fresh;
        setup.attachConfig(fresh, "");
        const bool ok = setup.writeToConfig(record) && fresh.writeAll(out) >= 0;
        setup.attachConfig(config, "");
        return ok;
    }

    qm::InputManager input;
    qm::IniFile config;
    qm::GameSetup setup;
    qm::GameOptions record;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream text(static_cast<const void*>(data), std::int32_t(size));
    Options options(text);
    qm::fuzz::requireRoundTrip(
        "setup_ini", [&](qm::MemoryStream& out) { return options.write(out); },
        [](qm::MemoryStream& written, qm::MemoryStream& out) { return Options(written).write(out); });
    return 0;
}
