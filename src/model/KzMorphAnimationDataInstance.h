#pragma once

#include "resources/manager/ResourceEntry.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// The eight mouth shapes of lip-sync, in their stored order.
using MorphFrame = std::array<float, 8>;
inline constexpr const char* kMorphShapes[8] = {"A", "Z", "U", "TH", "E", "MBP", "VF", "SH"};

// One lip-sync track (".lip"): frames of eight shape weights at a fixed rate.
class KzMorphAnimationDataInstance {
public:
    double inverseDuration = 0.0;
    double inverseFrameCount = 0.0;
    std::vector<MorphFrame> frames;

    // The resource step: the ".lip" stream; a track without frames or with a duration
    // that is not positive is refused.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzMorphAnimationDataInstance>& entry);
    double duration() const { return inverseDuration > 0.0 ? 1.0 / inverseDuration : 0.0; }
};

// The ".lip" layout; byte count or a negative result.
int32_t readMorphData(DataStream& stream, KzMorphAnimationDataInstance& out);
int32_t writeMorphData(DataStream& stream, const KzMorphAnimationDataInstance& morph);
// (1 - w) x a + w x b per shape.
MorphFrame sampleFrames(const MorphFrame& a, const MorphFrame& b, float w);

// The ".trk" text import: sections "[common]", "[channels]" and "[data]". Logs the first
// error and answers false.
bool importMorphTrack(std::string_view text, KzMorphAnimationDataInstance& out);

} // namespace qm
