#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;

// One named animation of a rule, with its instance flags and speed.
struct AnimationRuleEntry {
    std::string name;
    uint32_t entryFlags = 0;
    float speed = 0.0f;
};

struct AnimationRule {
    std::string name;
    std::vector<AnimationRuleEntry> entries;
};

// The property block of a model resource, copied into each model and each placed
// scene object: light-set names per time of day, texture set and animation rules.
class ModelProperty {
public:
    static constexpr uint32_t kMagic = 0x983FFA05;

    // Clears the rules first; bytes read or a negative result (-1 for a wrong magic).
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    void clearRules() { rules.clear(); }
    // Every slot -1, then slot 0 the last rule's index when there are rules.
    void resetRuleSlots();

    // morning, day, evening, nighttime
    std::array<std::string, 4> lightRules;
    uint32_t textureSet = 0;
    std::vector<AnimationRule> rules;
    std::array<int32_t, 16> ruleSlots{};
};

} // namespace qm
