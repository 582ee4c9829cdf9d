#pragma once

#include "scene/shadow/SceneShadows.h"

#include <cstdint>

namespace qm {

// The caster whose light set gives the shadow blur radius: the main character when it has
// records, else the first caster that has; null when none has.
const SceneShadows::Caster* shadowBlurCaster(const SceneShadows& shadows, uint32_t mainCharacter);

} // namespace qm
