#pragma once

#include "animation/AnimationSequenceItem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AnimationDataManager;
class DataStream;

// What the compiler needs of a named animation.
struct AnimationFacts {
    uint32_t frameCount = 0;
    bool loops = false;
};
// Answers the facts of an animation by name, nothing when it cannot be loaded.
using AnimationLookup = std::function<std::optional<AnimationFacts>(const std::string& name)>;
// The lookup over the animation database: finds or creates the record, loads its header.
AnimationLookup animationLookup(AnimationDataManager& animations);

// A compiled animation sequence: what a model plays, item after item.
class AnimationSequence {
public:
    static constexpr uint32_t BACKGROUND = 1u << 0; // "&" in the text

    uint32_t flags = 0;
    std::vector<AnimationSequenceItem> items;

    // Appends the text's elements. Errors are logged with the text and a caret line under
    // the place; items appended before the error stay.
    bool compile(std::string_view text, const AnimationLookup& lookup);
    // u32 flags, u32 item count, the items. Byte count or a negative result.
    int32_t save(DataStream& stream) const;
    // Empties the items first; items that compiling could not have made fail the load.
    int32_t load(DataStream& stream);
    void copyItems(const AnimationSequence& source) { items = source.items; }
};

} // namespace qm
