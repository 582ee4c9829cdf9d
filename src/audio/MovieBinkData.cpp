/*
 * Runs one movie from its package file into a texture. Playing opens the file and the decoder if
 * needed; the per-frame update then decodes a picture, copies it to the texture and moves the
 * decoder on. The flags carry the state between these calls. When a movie that does not loop
 * reaches its last frame, syncFrame calls stop, which frees the decoder, so bink_ can become null
 * in the middle of a step and must be tested again after syncFrame. If there is a sound track, its
 * elapsed time decides when the video jumps ahead.
 */
#include "audio/MovieBinkData.h"

#include "audio/MovieDataManager.h"
#include "audio/MovieFiles.h"
#include "audio/MovieSettings.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundFiles.h"
#include "audio/SoundSystem.h"
#include "core/log/Log.h"
#include "core/stream/WinFileStream.h"
#include "platform/gfx/Formats.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Texture.h"
#include "platform/movie/FileRange.h"
#include "platform/movie/Movie.h"
#include "render/texture/DXMovieTextureHandler.h"
#include "render/texture/DXTextureHandler.h"

#include <cmath>

namespace qm {

namespace {

// A null name becomes an empty string, and a 200-character name keeps its first 127 characters.
std::string limitedName(const char* name)
{
    std::string text(name ? name : "");
    if (text.size() > MovieBinkData::kNameLimit)
        text.resize(MovieBinkData::kNameLimit);
    return text;
}

} // namespace

MovieBinkData::MovieBinkData(MovieDataManager& manager, DXTextureHandler& handler, const char* name)
    : manager_(manager), name_(limitedName(name)), handler_(handler)
{
}

// The decoder goes before the file handle, because it was opened on a range of that file.
MovieBinkData::~MovieBinkData()
{
    deleteSoundTrack();
    bink_.reset();
    if (file_)
        closeMovieStream();
}

Sound* MovieBinkData::soundTrack() const
{
    SoundScript* track = soundTrack_.get();
    return track ? &track->owner : nullptr;
}

// Does nothing if a track is already held, so allocate can call it before its own check for a
// second allocation.
void MovieBinkData::createSoundTrack()
{
    SoundSystem& sound = manager_.sound();
    SoundFiles* files = sound.services().files.get();
    if (soundTrack() || !files || !files->exists(soundChannelKey(SOUND_CHANNEL_AMBIENT), name()))
        return;
    Sound* track = sound.createGlobalSound(nullptr, SOUND_CHANNEL_AMBIENT, name(), 0);
    soundTrack_ = ScriptRef<SoundScript>(track ? &track->script() : nullptr);
}

void MovieBinkData::deleteSoundTrack()
{
    if (Sound* track = soundTrack())
        manager_.sound().deleteGlobalSound(track, SOUND_CHANNEL_AMBIENT);
    soundTrack_ = {};
}

bool MovieBinkData::openMovieStream(movie::FileRange& range)
{
    if (file_)
        return Log::resourceError("Can't twice open movie stream[%s]", name());
    if (!manager_.files().exists(name()))
        return Log::error("BinkOpen Failed: Can't find BINK video file [%s]", name());
    // A failed open must leave file_ null, or the next attempt would be refused as a second open.
    if (!manager_.files().openStream(name(), file_, range)) {
        file_.reset();
        return false;
    }
    return true;
}

// The handle is dropped on both paths, even when the package no longer lists the movie, so the
// object can open its stream again later.
bool MovieBinkData::closeMovieStream()
{
    if (!manager_.files().exists(name())) {
        Log::error("BinkClose Failed: Can't find BINK video file [%s]", name());
        Log::error("Can't get video RAM file [%s] data", name());
        file_.reset();
        return false;
    }
    const bool closed = manager_.files().closeStream(name(), file_);
    file_.reset();
    return closed;
}

bool MovieBinkData::allocate()
{
    createSoundTrack();
    if (has(kAllocated))
        return Log::error("Can't allocate movie [%s] twice", name());
    movie::FileRange range;
    // After a failure file_ is still set only if a stream was open before this call; that one is
    // closed here.
    if (!openMovieStream(range)) {
        if (file_)
            closeMovieStream();
        return Log::error("Can't get video RAM file [%s] data", name());
    }
    // The file is there but is no movie: that alone is reported.
    bink_ = movie::Movie::open(manager_.backend(), range, manager_.clock());
    if (!bink_) {
        closeMovieStream();
        return Log::error("Can't open bink file [%s]", name());
    }
    const movie::MovieInfo& info = bink_->info();
    setFlag(kAlpha, info.hasAlpha);
    // The movie is opened paused on frame 1, and play lets it run.
    bink_->pause(true);
    frame_ = 1;
    flags_ |= kAllocated;
    if (!handler_.texture()) {
        if (auto* movieHandler = dynamic_cast<DXMovieTextureHandler*>(&handler_))
            movieHandler->setFrameInfo(info.width, info.height, info.hasAlpha);
        handler_.createMovieSurface();
    }
    return true;
}

bool MovieBinkData::deallocate()
{
    deleteSoundTrack();
    // This check makes a second call an error, so stop tests kAllocated before calling.
    if (!has(kAllocated))
        return Log::error("Video [%s] already deallocated. Can't deallocate twice", name());
    bink_.reset();
    flags_ &= ~kAllocated;
    // Set again so that the next run shows its first picture without waiting.
    flags_ |= kFirstFrame;
    if (file_)
        closeMovieStream();
    // The handler is only queued here. Restoring it makes it pop this movie, which would erase an
    // entry of instances_ while updateAll is still walking them.
    if (handler_.kindId() == DXTextureHandler::kCompressedPacked)
        manager_.stillImagesToRestore_.push_back(&handler_);
    return true;
}

bool MovieBinkData::play()
{
    if (!has(kAllocated) && !allocate())
        return Log::error("Can't allocate video [%s] (%s)", name(), name());
    if (Sound* track = soundTrack())
        track->blendIn(movieSettings().soundFadeInTime, 0.0);
    flags_ |= kPlaying;
    bink_->pause(false);
    return true;
}

// The track handle is cleared before deallocate runs. deleteSoundTrack then finds nothing to
// delete, and the sound is left to its fade-out instead of being cut off.
bool MovieBinkData::stop()
{
    if (Sound* track = soundTrack()) {
        track->blendOut(movieSettings().soundFadeInTime);
        track->setAutorelease();
    }
    soundTrack_ = {};
    flags_ &= ~kPlaying;
    if (bink_)
        bink_->pause(true);
    if (has(kAllocated))
        deallocate();
    return true;
}

void MovieBinkData::update()
{
    if (!has(kPlaying))
        return;
    // pushMovie only sets kPlaying, so the file and decoder are opened here at the first update.
    if (!bink_)
        play();
    if (!bink_) {
        // Stopping clears kPlaying, so a movie that can't be opened is not tried again on every
        // frame.
        stop();
        Log::error("Movie [%s] is not allocated. Can't play it now", name());
        return;
    }
    if (handler_.texture() && handler_.referenceCount() > 0)
        step();
}

// The video follows its sound track's clock, and only ever forward.
void MovieBinkData::followSoundTrack(Sound& track)
{
    const movie::MovieInfo& info = bink_->info();
    const double fps = info.frameRateDiv ? double(info.frameRate) / info.frameRateDiv : 0.0;
    // Worked out before syncFrame, which may stop the movie and destroy the object that info
    // refers to.
    const double expected = fps * track.envelope().elapsed - 1.0;
    syncFrame();
    if (!bink_)
        return;
    // With 30 frames per second and 10 seconds elapsed, expected is 299. At frame 290 the gap of 9
    // exceeds the default tolerance of 5 and the video jumps to 299; at frame 296 it is left
    // alone, as it is at 310, where it is ahead.
    if (std::fabs(expected - double(frame_)) > movieSettings().soundSyncTimeEpsilon && expected > double(frame_))
        bink_->goTo(uint32_t(expected));
}

bool MovieBinkData::step()
{
    if (!bink_ || handler_.referenceCount() <= 0)
        return false;
    if (!has(kPlaying))
        return true;
    if (has(kFirstFrame)) {
        // The first picture skips both the wait and the sound sync, so it appears at once.
        flags_ &= ~kFirstFrame;
    } else {
        if (bink_->shouldWait())
            return true;
        if (Sound* track = soundTrack())
            followSoundTrack(*track);
        if (!bink_)
            return true;
    }
    // Copying comes before nextFrame, which moves the decoder past the picture just decoded.
    copyFrame();
    bink_->nextFrame();
    syncFrame();
    return !has(kPlaying);
}

bool MovieBinkData::copyFrame()
{
    // Decoding comes before the texture test, so a movie whose texture is gone still moves through
    // its frames.
    bink_->decodeFrame();
    const movie::PixelFormat format = handler_.hasAlpha() ? movie::PixelFormat::Bgra32 : movie::PixelFormat::Bgrx32;
    auto* texture = dynamic_cast<gfx::Texture*>(handler_.texture());
    if (!texture)
        return false;
    gfx::SurfaceDesc desc;
    if (gfx::failed(texture->getLevelDesc(0, desc)))
        return true;
    gfx::LockedRect locked;
    if (gfx::failed(texture->lockRect(0, locked, nullptr, gfx::lock::NoSysLock)) || !locked.bits)
        return Log::error("Can't lock movie surface");
    // The surface's own height: a texture made smaller by a retry is never overrun.
    bink_->copyToBuffer(locked.bits, uint32_t(locked.pitch), desc.height, 0, 0, format);
    texture->unlockRect(0);
    return true;
}

// The end test follows the frame just shown, so a movie stops on its last frame rather
// than after showing the first one again.
void MovieBinkData::syncFrame()
{
    if (!has(kPlaying) || has(kFirstFrame) || !bink_)
        return;
    const uint32_t count = bink_->info().frameCount;
    // A pending seek moves the decoder to frame_ instead of taking frame_ from the decoder, whose
    // old position would look like the end again.
    if (has(kSeekPending)) {
        bink_->goTo(frame_);
        flags_ &= ~kSeekPending;
    } else {
        const uint32_t shown = bink_->realtimeFrame();
        if (shown >= 1 && shown <= count)
            frame_ = shown;
    }
    // In a movie of 100 frames, frame 99 returns here and frame 100 counts as the end.
    if (frame_ < count)
        return;
    if (!has(kLooping)) {
        stop();
        return;
    }
    frame_ = 1;
    // The decoder comes back to frame 1 by itself after the last one.
    if (bink_->currentFrame() != frame_)
        flags_ |= kSeekPending;
}

} // namespace qm
