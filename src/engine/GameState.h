#pragma once

#include <cstdint>

namespace qm {

// What the program does after start-up. No other state is implemented.
enum GameState : int32_t {
    GAME_NONE = 0,
    GAME_LOOP = 2, // start the game script and run the main loop
    GAME_EXIT = 12, // release everything
    GAME_EXIT_ERROR = 13, // release everything after an error; never left once set
};

// The engine state bits, all saved with the game.
enum EngineFlag : uint32_t {
    ENGINE_PAUSED = 0x0004,
    ENGINE_CAMERA_FORCED = 0x0010, // camera commands force the camera mode
    ENGINE_CAMERA_MODE_A = 0x0020, // derived from the camera mode
    ENGINE_CAMERA_MODE_B = 0x0040, // derived from the camera mode; read by model and particle updates
};

} // namespace qm
