#pragma once

namespace qm {

class EngineCore;

// The game options reach the sound system and the input, and the scripts reach the
// options through the global "setup".
void attachGameSetup(EngineCore& engine);

} // namespace qm
