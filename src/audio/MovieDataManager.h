#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qm {

class DXTextureHandler;
class MovieBinkData;
class MovieFiles;
class SoundSystem;
struct TextureEnvironment;

namespace movie {
class MovieClock;
}

// The movies that play into textures: their instances, created when a texture handler asks
// for its movie and updated once per frame. Main thread.
class MovieDataManager {
public:
    enum PushFlags : uint32_t { kPlay = 8, kLoop = 16 };

    // backend: the movie layer's decoder ("ffmpeg"); clock: what the video is paced by.
    MovieDataManager(SoundSystem& sound, std::shared_ptr<MovieFiles> files, const movie::MovieClock& clock,
                     std::string backend);
    ~MovieDataManager();
    MovieDataManager(const MovieDataManager&) = delete;
    MovieDataManager& operator=(const MovieDataManager&) = delete;

    // Null when the handler's ".bik" is missing (logged the first time).
    MovieBinkData* pushMovie(DXTextureHandler& handler, uint32_t flags);
    bool popMovie(MovieBinkData* movie);
    void updateAll();
    MovieBinkData* find(const DXTextureHandler& handler) const;
    // Gives the textures the hooks that open and close their movies here.
    void attach(TextureEnvironment& environment);

    const std::vector<std::unique_ptr<MovieBinkData>>& instances() const { return instances_; }
    SoundSystem& sound() { return sound_; }
    MovieFiles& files() { return *files_; }
    const movie::MovieClock& clock() const { return clock_; }
    const std::string& backend() const { return backend_; }

private:
    void restoreStillImages();

    SoundSystem& sound_;
    std::shared_ptr<MovieFiles> files_;
    const movie::MovieClock& clock_;
    std::string backend_;
    std::vector<std::unique_ptr<MovieBinkData>> instances_;
    // Still images whose movie ended: they show their own image again after the update.
    std::vector<DXTextureHandler*> stillImagesToRestore_;
    std::set<std::string> reportedMissing_;
    friend class MovieBinkData;
};

} // namespace qm
