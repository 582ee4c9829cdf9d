#pragma once

namespace qm {

class EngineCore;

// Gives the sound system what it uses of the engine: the window, the configuration, the
// packaged ".ogg" files, the script globals for aliases, the scene name and the clocks.
void attachSoundServices(EngineCore& engine);

} // namespace qm
