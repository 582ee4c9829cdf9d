#pragma once

#include <optional>
#include <string_view>

namespace qm {

class EngineCore;

// Gives the input manager what it uses of the engine (camera mode, scene, script queue,
// window, the script classes) and applies QM_INPUT and QM_CLOCK. False, logged, when the
// input file cannot be read or played.
bool attachInputServices(EngineCore& engine);

// The step of "fixed:<seconds>" (above 0 and at most 1); nothing for any other text.
std::optional<double> parseFixedClock(std::string_view text);

} // namespace qm
