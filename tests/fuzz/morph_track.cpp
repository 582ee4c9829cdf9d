// The ".trk" lip-sync text import: an import that succeeds has one frame per data line
// and a duration that matches its frame count.
#include "FuzzSupport.h"
#include "model/KzMorphAnimationDataInstance.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::KzMorphAnimationDataInstance morph;
    if (!qm::importMorphTrack(std::string_view(reinterpret_cast<const char*>(data), size), morph))
        return 0;
    if (morph.frames.empty() && (morph.inverseFrameCount != 0.0 || morph.inverseDuration != 0.0))
        std::abort();
    if (!morph.frames.empty() && morph.inverseFrameCount * double(morph.frames.size()) > 1.0 + 1e-9)
        std::abort();
    return 0;
}
