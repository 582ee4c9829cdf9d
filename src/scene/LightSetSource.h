#pragma once

#include <string_view>

#include "scene/LightSet.h"

namespace qm {

// Fills a light set from its source text (case-insensitive keys under "exterior",
// "interior" and "shadow"); keys not found keep the record's values.
void parseLightSetSource(std::string_view text, LightSet& set);

} // namespace qm
