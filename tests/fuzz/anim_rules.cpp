// Animation rules maps (".adb"): what was read holds only playable items, writes out and
// reads back to the same bytes.
#include "FuzzSupport.h"
#include "animation/AnimCtrlRulesData.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Reads a rules map, scores every rule against one fixed state and checks its items, then sends
// the map through a write and a second read. The copy must consume every byte written and have
// equal channels. Input that does not read is dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::AnimCtrlRulesData rules;
    if (rules.read(in) < 0)
        return 0;
    const std::array<int32_t, 5> state{1, 2, 3, 4, 1};
    for (const auto& channel : rules.channels)
        for (const qm::AnimCtrlRule& rule : channel) {
            // Both ends are allowed: 0 and 50 pass, -1 and 51 abort.
            if (rule.score(state) < 0 || rule.score(state) > 50)
                std::abort();
            for (const qm::AnimationSequenceItem& item : rule.items)
                if (!item.playable())
                    std::abort();
        }
    // Even a map without rules must write something, since a result of zero aborts as a negative
    // one does.
    qm::MemoryStream out(true);
    const int32_t written = rules.write(out);
    if (written <= 0)
        std::abort();
    qm::MemoryStream back(out.data(), written);
    qm::AnimCtrlRulesData copy;
    if (copy.read(back) != written || copy.channels != rules.channels)
        std::abort();
    return 0;
}
