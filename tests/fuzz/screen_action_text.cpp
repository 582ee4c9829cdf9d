// The ".txt" source of screen actions: any text is read or refused; what reads is sorted,
// free of repeated names, and writes a ".as" that reads back to the same screens; the hit
// test answers a layer of the screen or none for any cell.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/KzSceneActionData.h"
#include "game/ScreenActionContext.h"
#include "game/ScreenActionText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class EveryObjectOn : public qm::ScreenActionContext {
public:
    int32_t objectAction(const std::string&) override { return 0; }
    qm::Sprite* screenSprite() override { return nullptr; }
    bool onScreenSwitched() override { return true; }
};

template <class List>
bool strictlySorted(const List& list)
{
    return std::adjacent_find(list.begin(), list.end(),
                              [](const auto& a, const auto& b) { return !(a.name < b.name); }) == list.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzSceneActionData actions;
    if (!qm::readScreenActionText(in, "fuzz.txt", actions)) {
        if (!actions.screens.empty())
            std::abort();
        return 0;
    }
    if (!strictlySorted(actions.screens))
        std::abort();
    EveryObjectOn context;
    const int32_t x = size > 0 ? int32_t(data[0]) : 0;
    const int32_t y = size > 1 ? int32_t(data[1] % 200) : 0;
    for (const qm::ActionScreen& screen : actions.screens) {
        if (!strictlySorted(screen.actions) || screen.name.size() > 127)
            std::abort();
        const int32_t hit = qm::ScreenAction::hitTest(x, screen, y, context);
        if (hit < -1 || hit >= int32_t(screen.actions.size()) || (hit >= 0 && !screen.actions[size_t(hit)].cell(x, y)))
            std::abort();
    }
    qm::MemoryStream out(true);
    if (actions.write(out) < 0)
        std::abort();
    out.setPosition(0);
    qm::KzSceneActionData again;
    if (again.read(out) != out.size() || again.screens.size() != actions.screens.size())
        std::abort();
    return 0;
}
