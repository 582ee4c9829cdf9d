#pragma once

#include <string>
#include <string_view>

#include "scene/LightSet.h"

namespace qm {

// Fills a light set from its source text (case-insensitive keys under "exterior",
// "interior" and "shadow"); keys not found keep the record's values.
void parseLightSetSource(std::string_view text, LightSet& set);
// The same; false when a value is out of range (LightBounds), with "line N: colour out of
// range" or "line N: shadow out of range" for the first.
bool parseLightSetSource(std::string_view text, LightSet& set, std::string& error);

} // namespace qm
