#pragma once

#include <string>

namespace qm {
class KzGridData;
}

namespace qm::mkdata {

// Builds a walk grid from its text form (see main.cpp); false with a message in `error`.
bool buildGrid(const std::string& text, KzGridData& grid, std::string& error);

} // namespace qm::mkdata
