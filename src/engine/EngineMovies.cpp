/*
 * Ties the movie manager to the renderer's texture environment. The manager is made on the first
 * attach, updated on request and kept after a detach, so a later attach reuses it.
 */
#include "engine/EngineMovies.h"

#include "audio/MovieBinkData.h"
#include "audio/PackageMovieFiles.h"
#include "engine/EngineCore.h"
#include "render/RenderCore.h"
#include "render/texture/TextureEnvironment.h"

namespace qm {

namespace {
constexpr const char* kMovieBackend = "ffmpeg";
}

// The clock is declared before the manager and so is built first, which matters because the
// manager receives it here.
EngineMovies::EngineMovies(EngineCore& engine)
    : clock(*engine.time), manager(*engine.sound, std::make_shared<PackageMovieFiles>(*engine.resourceDatabase), clock, kMovieBackend)
{
}

void attachMovies(EngineCore& e)
{
    if (!e.renderCore)
        return;
    if (!e.movies)
        e.movies = std::make_unique<EngineMovies>(e);
    e.movies->manager.attach(e.renderCore->textures().environment());
}

void detachMovies(EngineCore& e)
{
    if (!e.movies)
        return;
    MovieDataManager& manager = e.movies->manager;
    // Takes the front entry afresh on each pass, because popping shortens the list. The loop ends
    // only because popMovie removes the instance.
    while (!manager.instances().empty())
        manager.popMovie(manager.instances().front().get());
    if (!e.renderCore)
        return;
    // The hooks are emptied after the movies are gone, so the textures can no longer call into the
    // manager.
    TextureEnvironment& environment = e.renderCore->textures().environment();
    environment.pushMovie = nullptr;
    environment.popMovie = nullptr;
    environment.openMovie = nullptr;
    environment.moviePlaying = nullptr;
}

void updateMovies(EngineCore& e)
{
    if (e.movies)
        e.movies->manager.updateAll();
}

} // namespace qm
