#pragma once

#include "audio/MovieDataManager.h"
#include "platform/movie/SystemMovieClock.h"

namespace qm {

class EngineCore;

// The movies that play into the renderer's textures, paced by the machine's clock.
struct EngineMovies {
    explicit EngineMovies(EngineCore& engine);

    movie::SystemMovieClock clock;
    MovieDataManager manager;
};

// Gives the texture registry its movie hooks (at start) and takes them back, with every
// movie, before the renderer releases its textures.
void attachMovies(EngineCore& engine);
void detachMovies(EngineCore& engine);
// Once per frame, after the renderer's upkeep.
void updateMovies(EngineCore& engine);

} // namespace qm
