#include "platform/sound/Output.h"

#include "platform/sound/memory/MemoryOutput.h"
#include "platform/sound/sdl/SdlOutput.h"

namespace qm::sound {

std::unique_ptr<Output> createOutput(std::string_view backend)
{
    if (backend == "sdl") {
        return std::make_unique<SdlOutput>();
    }
    if (backend == "memory") {
        return std::make_unique<MemoryOutput>();
    }
    return nullptr;
}

DeviceCaps softwareCaps()
{
    DeviceCaps caps;
    caps.flags = devcaps::PrimaryMono | devcaps::PrimaryStereo | devcaps::Primary8Bit | devcaps::Primary16Bit |
                 devcaps::ContinuousRate | devcaps::SecondaryMono | devcaps::SecondaryStereo |
                 devcaps::Secondary8Bit | devcaps::Secondary16Bit;
    caps.minSecondarySampleRate = FrequencyMin;
    caps.maxSecondarySampleRate = FrequencyMax;
    caps.primaryBuffers = 1;
    return caps;
}

} // namespace qm::sound
