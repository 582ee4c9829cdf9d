#pragma once

#include "game/SaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::savedump {

// A save file as the game reads it: its bytes, its layout and the inflated engine state.
struct LoadedSave {
    std::vector<uint8_t> bytes;
    SaveLayout layout;
    std::vector<uint8_t> state;
};

enum class LoadStep { Opened, Header, Block, State };

// Reads the file and checks it; the step reached tells what failed (State: all went well).
LoadStep loadSave(const std::string& path, LoadedSave& save);
// What the game would say about a file that stopped at that step.
const char* loadFault(LoadStep step);

} // namespace qm::savedump
