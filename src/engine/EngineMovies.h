#pragma once

#include "audio/MovieDataManager.h"
#include "engine/EngineMovieClock.h"

namespace qm {

class EngineCore;

// The movies that play into the renderer's textures, paced by the machine's clock (the
// engine's on a fixed frame clock).
struct EngineMovies {
    explicit EngineMovies(EngineCore& engine);

    EngineMovieClock clock;
    MovieDataManager manager;
};

// Gives the texture registry its movie hooks (at start) and takes them back, with every
// movie, before the renderer releases its textures.
void attachMovies(EngineCore& engine);
void detachMovies(EngineCore& engine);
// Once per frame, after the renderer's upkeep.
void updateMovies(EngineCore& engine);

} // namespace qm
