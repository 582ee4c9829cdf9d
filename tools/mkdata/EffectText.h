#pragma once

#include <string>

namespace qm {
class KzParticleData;
}

namespace qm::mkdata {

// Builds a particle effect from its text form (see main.cpp); false with a message in `error`.
bool buildEffect(const std::string& text, KzParticleData& effect, std::string& error);

} // namespace qm::mkdata
