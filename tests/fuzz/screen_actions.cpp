// A scene's ".as" screen actions: any bytes are read or refused; what reads writes again,
// reads back to the same bytes, and every screen and layer is found by its name.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/KzSceneActionData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::KzSceneActionData actions;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (actions.read(in) < 0) {
        if (!actions.screens.empty())
            std::abort();
        return 0;
    }
    qm::MemoryStream out(true);
    if (actions.write(out) < 0)
        std::abort();
    out.setPosition(0);
    qm::KzSceneActionData again;
    if (again.read(out) != out.size() || again.screens.size() != actions.screens.size())
        std::abort();
    qm::MemoryStream second(true);
    if (again.write(second) != out.size() || std::memcmp(second.data(), out.data(), size_t(out.size())) != 0)
        std::abort();
    for (const qm::ActionScreen& screen : actions.screens) {
        if (actions.find(screen.name) < 0)
            std::abort();
        for (const qm::ScreenAction& action : screen.actions)
            if (screen.find(action.name) < 0)
                std::abort();
    }
    return 0;
}
