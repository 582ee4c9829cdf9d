// Sequence texts through the compiler: every item it makes is playable and its stream form
// loads back to the same items.
#include "FuzzSupport.h"
#include "animation/AnimationSequence.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 14)
        return 0;
    // Every name is an animation; names starting with "z" cannot be loaded.
    const qm::AnimationLookup lookup = [](const std::string& name) -> std::optional<qm::AnimationFacts> {
        if (name.starts_with('z'))
            return std::nullopt;
        return qm::AnimationFacts{uint32_t(name.size() % 7), name.size() % 2 == 0};
    };
    qm::AnimationSequence sequence;
    sequence.compile(std::string_view(reinterpret_cast<const char*>(data), size), lookup);
    for (const qm::AnimationSequenceItem& item : sequence.items) {
        if (!item.playable())
            std::abort();
    }
    qm::MemoryStream out(true);
    const int32_t written = sequence.save(out);
    qm::MemoryStream back(out.data(), written);
    qm::AnimationSequence copy;
    if (copy.load(back) != written || copy.items.size() != sequence.items.size())
        std::abort();
    return 0;
}
