#pragma once

#include "resources/manager/ResourceEntry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// One bone's weights in a bone map; only the fifth (tracking) weight is used.
struct BoneWeightRecord {
    static constexpr uint64_t kBytes = 148;
    std::string name; // at most 127 characters
    std::array<float, 5> weight{};

    bool operator==(const BoneWeightRecord&) const = default;
};

// A model's bone map (".amap"): records in ascending byte order of their names.
class AnimationMapData {
public:
    std::vector<BoneWeightRecord> records;

    static int32_t readHeader(DataStream& stream, ResourceEntry<AnimationMapData>& entry);
    // u32 count, then count records of a 128-byte name and five f32.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    // Binary search, exact bytes; null when absent.
    const BoneWeightRecord* find(std::string_view bone) const;
};

} // namespace qm
