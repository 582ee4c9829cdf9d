#pragma once

#include <string>
#include <string_view>

#include "scene/sky/KzSkyDataInstance.h"

namespace qm {

// Fills the sixteen entries from a sky settings text: "[time]" sections, "(weather)"
// subsections and keys, found by plain substring searches in the lower-cased text.
// Missing numbers log "Sky [%s]: Expected N arg for [%s] (%s:%s)" and read as 0. False
// when a value is out of range (SkyBounds), with "line N: KEY out of range" for the first.
bool parseSkySource(std::string_view text, const char* name, KzSkyDataInstance& sky, std::string& error);

} // namespace qm
