#pragma once

#include "script/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class DXTextureHandler;
class MovieDataManager;
class Sound;
class SoundScript;
class WinFileStream;

namespace movie {
class Movie;
struct FileRange;
}

// One playing instance of a movie: decodes frame after frame into its texture handler's
// texture and plays its ".ogg" sound track, if it has one, as a global ambient sound that
// the video follows. The track is held by handle: a script may delete it, and the movie
// then runs on its own clock as one without a track does. Main thread.
class MovieBinkData {
public:
    enum Flag : uint32_t {
        kPushed = 1,
        kFirstFrame = 2,
        kAllocated = 4,
        kPlaying = 8,
        kLooping = 16,
        kAlpha = 1024,
        kSeekPending = 1048576,
    };
    static constexpr size_t kNameLimit = 127;

    MovieBinkData(MovieDataManager& manager, DXTextureHandler& handler, const char* name);
    ~MovieBinkData();
    MovieBinkData(const MovieBinkData&) = delete;
    MovieBinkData& operator=(const MovieBinkData&) = delete;

    bool allocate();
    bool deallocate();
    bool play();
    bool stop();
    // The per-frame step of one movie; see MovieDataManager::updateAll.
    void update();
    // True when the movie is stopped.
    bool step();
    bool copyFrame();
    void syncFrame();

    const char* name() const { return name_.c_str(); }
    uint32_t frame() const { return frame_; }
    uint32_t flags() const { return flags_; }
    bool has(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }
    // The track, or null when there is none or it was deleted.
    Sound* soundTrack() const;
    DXTextureHandler& handler() { return handler_; }
    movie::Movie* bink() const { return bink_.get(); }

private:
    // Opens the packaged file on the movie's own handle; range: the movie's bytes in it.
    bool openMovieStream(movie::FileRange& range);
    bool closeMovieStream();
    void createSoundTrack();
    void deleteSoundTrack();
    void followSoundTrack(Sound& track);

    MovieDataManager& manager_;
    std::string name_;
    uint32_t frame_ = 1;
    ScriptRef<SoundScript> soundTrack_;
    // A new movie stands on frame 1 already: no seek is pending.
    uint32_t flags_ = kFirstFrame;
    std::unique_ptr<WinFileStream> file_;
    std::unique_ptr<movie::Movie> bink_;
    DXTextureHandler& handler_;
};

} // namespace qm
