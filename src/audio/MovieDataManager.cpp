#include "audio/MovieDataManager.h"

#include "audio/MovieBinkData.h"
#include "audio/MovieFiles.h"
#include "core/log/Log.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureEnvironment.h"

#include <algorithm>

namespace qm {

MovieDataManager::MovieDataManager(SoundSystem& sound, std::shared_ptr<MovieFiles> files,
                                   const movie::MovieClock& clock, std::string backend)
    : sound_(sound), files_(std::move(files)), clock_(clock), backend_(std::move(backend))
{
}

MovieDataManager::~MovieDataManager()
{
    for (auto& movie : instances_)
        movie->stop();
    instances_.clear();
}

// A handler that asks again for its movie gets the same instance. A missing file
// is looked for at every request but reported once, as a texture may ask every frame.
MovieBinkData* MovieDataManager::pushMovie(DXTextureHandler& handler, uint32_t flags)
{
    if (MovieBinkData* existing = find(handler)) {
        // A play request starts a movie that had stopped again.
        if (flags & kPlay)
            existing->setFlag(MovieBinkData::kPlaying, true);
        return existing;
    }
    if (!files_->exists(handler.name())) {
        if (reportedMissing_.insert(handler.name()).second)
            Log::resourceError("Fail while create %s [%s]: Resource file [%s%s] not found", "movie source",
                               handler.name(), handler.name(), ".bik");
        return nullptr;
    }
    reportedMissing_.erase(handler.name());
    auto movie = std::make_unique<MovieBinkData>(*this, handler, handler.name());
    movie->setFlag(MovieBinkData::kLooping, (flags & kLoop) != 0);
    movie->setFlag(MovieBinkData::kPlaying, (flags & kPlay) != 0);
    movie->setFlag(MovieBinkData::kFirstFrame, true);
    movie->setFlag(MovieBinkData::kPushed, true);
    instances_.push_back(std::move(movie));
    return instances_.back().get();
}

bool MovieDataManager::popMovie(MovieBinkData* movie)
{
    auto at = std::find_if(instances_.begin(), instances_.end(), [movie](auto& m) { return m.get() == movie; });
    if (at == instances_.end())
        return Log::error("Can't find movie instance [%s]", movie ? movie->name() : "");
    std::unique_ptr<MovieBinkData> owned = std::move(*at);
    instances_.erase(at);
    owned->setFlag(MovieBinkData::kPushed, false);
    owned->stop();
    std::erase(stillImagesToRestore_, &owned->handler());
    return true;
}

MovieBinkData* MovieDataManager::find(const DXTextureHandler& handler) const
{
    for (auto& movie : instances_)
        if (&movie->handler() == &handler)
            return movie.get();
    return nullptr;
}

void MovieDataManager::updateAll()
{
    // A step may stop a movie, never remove it: the index walk is safe.
    for (size_t i = 0; i < instances_.size(); ++i)
        instances_[i]->update();
    restoreStillImages();
}

// The handler lets go of its movie (which pops it here) and makes its own image again.
void MovieDataManager::restoreStillImages()
{
    std::vector<DXTextureHandler*> handlers = std::move(stillImagesToRestore_);
    stillImagesToRestore_.clear();
    for (DXTextureHandler* handler : handlers) {
        handler->releaseExtra();
        handler->releaseTexture();
        handler->allocate();
    }
}

void MovieDataManager::attach(TextureEnvironment& environment)
{
    environment.pushMovie = [this](DXTextureHandler& handler, bool loop) {
        return pushMovie(handler, loop ? kLoop | kPlay : kPlay) != nullptr;
    };
    environment.popMovie = [this](DXTextureHandler& handler) {
        if (MovieBinkData* movie = find(handler))
            popMovie(movie);
    };
    environment.openMovie = [this](DXTextureHandler& handler) {
        MovieBinkData* movie = pushMovie(handler, kPlay);
        return movie && movie->play();
    };
    environment.moviePlaying = [this](const DXTextureHandler& handler) {
        const MovieBinkData* movie = find(handler);
        return movie && movie->has(MovieBinkData::kPlaying);
    };
}

} // namespace qm
