#pragma once

#include <memory>

#include "platform/sound/Output.h"

namespace qm::sound {

// The output the program plays through, chosen by QM_SOUND: "sdl" (the default) or
// "memory". Null for another name.
std::unique_ptr<Output> createOutputFromEnvironment();

} // namespace qm::sound
