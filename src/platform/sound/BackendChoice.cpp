#include "platform/sound/BackendChoice.h"

#include "platform/sound/memory/MemoryOutput.h"

#include <cstdlib>
#include <string_view>

namespace qm::sound {

std::unique_ptr<Output> createOutputFromEnvironment()
{
    const char* value = std::getenv("QM_SOUND");
    const std::string_view name = value && *value ? value : "sdl";
    const char* capture = std::getenv("QM_SOUND_CAPTURE");
    if (name == "memory" && capture && *capture) {
        auto output = std::make_unique<MemoryOutput>();
        output->captureTo(capture);
        return output;
    }
    return createOutput(name);
}

} // namespace qm::sound
