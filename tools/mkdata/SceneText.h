#pragma once

#include <string>
#include <vector>

namespace qm {
class MemoryStream;
}

namespace qm::mkdata {

// Builds a ".ms4" scene file from its text form (see main.cpp); false with a message
// in `error`. Waypoint files named in the text are read relative to `folder`. What is
// built but looks wrong (a light that can light nothing) goes to `warnings`.
bool buildScene(const std::string& text, const std::string& folder, MemoryStream& out, std::string& error,
                std::vector<std::string>& warnings);

} // namespace qm::mkdata
