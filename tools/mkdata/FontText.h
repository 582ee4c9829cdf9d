#pragma once

#include <string>

namespace qm {
class FontData;
}

namespace qm::mkdata {

// Builds a ".font4" header from its text form (see main.cpp); false with a message in `error`.
bool buildFont(const std::string& text, FontData& font, std::string& error);

} // namespace qm::mkdata
