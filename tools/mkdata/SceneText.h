#pragma once

#include <string>

namespace qm {
class MemoryStream;
}

namespace qm::mkdata {

// Builds a ".ms4" scene file from its text form (see main.cpp); false with a message
// in `error`. Waypoint files named in the text are read relative to `folder`.
bool buildScene(const std::string& text, const std::string& folder, MemoryStream& out, std::string& error);

} // namespace qm::mkdata
