#include "platform/sound/BackendChoice.h"

#include <cstdlib>
#include <string_view>

namespace qm::sound {

std::unique_ptr<Output> createOutputFromEnvironment()
{
    const char* value = std::getenv("QM_SOUND");
    return createOutput(value && *value ? value : "sdl");
}

} // namespace qm::sound
