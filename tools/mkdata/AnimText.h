#pragma once

#include <string>

namespace qm {
class KzAnimData;
}

namespace qm::mkdata {

// Builds a skeletal animation from its text form (see main.cpp) and the text of its
// ".events" file (empty without events); false with a message in `error`.
bool buildAnimation(const std::string& text, KzAnimData& animation, std::string& events, std::string& error);

} // namespace qm::mkdata
