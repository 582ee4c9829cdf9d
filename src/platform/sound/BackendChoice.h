#pragma once

#include <memory>

#include "platform/sound/Output.h"

namespace qm::sound {

// The output the program plays through, chosen by QM_SOUND: "sdl" (the default) or
// "memory". Null for another name. With "memory", QM_SOUND_CAPTURE names a file that gets
// every mixed frame (tests only).
std::unique_ptr<Output> createOutputFromEnvironment();

} // namespace qm::sound
