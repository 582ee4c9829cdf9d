/*
 * Moves a sound forward each frame and lets its volume follow a fade envelope. The late step takes
 * the position from the link. The main step, under the sound lock, looks after the playing voice
 * first and then steps the envelope, which can start the play, change its volume or stop it.
 * blendIn and blendOut only prepare the envelope; later updates act on it.
 */
#include "audio/Sound.h"

#include "audio/SoundBuffer.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/log/Log.h"
#include "core/math/Pose.h"
#include "core/time/FrameTimeStep.h"

#include <algorithm>

namespace qm {

namespace {

// A fade-in that waits to start does not jump over its start in one long frame.
constexpr double kLongWaitingStep = 0.1;
constexpr double kWaitingStep = 0.01;
// A one-shot's envelope ends a little after the sound itself.
constexpr double kEndMargin = 0.2;

} // namespace

bool Sound::subStepLateUpdate(const FrameTimeStep&, uint32_t)
{
    if (isDone() || link().target() == 0)
        return true;
    Pose pose;
    if (link().evaluate(pose))
        setPosition(pose.translation);
    return true;
}

bool Sound::subStepUpdate(const FrameTimeStep& step, uint32_t)
{
    return update(step);
}

// False without a thread or an allocated buffer, so a sound that has no voice is not taken for one
// that has ended.
bool Sound::bufferStopped() const
{
    return thread_ && thread_->buffer().allocated() && !thread_->buffer().playing();
}

bool Sound::update(const FrameTimeStep& step)
{
    if (isDone())
        return true;
    // An autorelease sound that does not play ends here, before the envelope is looked at, so a
    // fade-in still waiting does not keep it.
    if (has(kAutorelease) && !has(kPlaying)) {
        flags_ &= ~kAutorelease;
        flags_ |= kDone;
        release();
        return true;
    }
    SoundLockHold hold(system());
    BlenderHeader& blend = envelope();
    if (!blend.active && !has(kPlaying))
        return true;
    if (has(kPlaying)) {
        if (has(k3D))
            apply3D(true);
        if (bufferStopped()) {
            stop(true);
            return true;
        }
        if (has(kRestoring)) {
            flags_ &= ~kPlaying;
            if (!restorePlay())
                return Log::error("Can't restore sound [%s]", name_.c_str());
        }
    }
    if (!blend.active)
        return true;
    // Kept from before the step, so that followEnvelope can tell whether the volume changed.
    const float previous = blend.value;
    if (!stepEnvelope(step))
        return false;
    if (!blend.active)
        return stopAtEnvelopeEnd();
    return followEnvelope(previous);
}

// The envelope runs on the world clock, so fades go on while the game is paused.
bool Sound::stepEnvelope(const FrameTimeStep& step)
{
    BlenderHeader& blend = envelope();
    double worldStep = step.world.step;
    // A step of 0.5 s counts as 0.01 s while the fade is at 0 and nothing plays; one of 0.1 s
    // passes unchanged.
    if (blend.value == 0.0f && !has(kPlaying) && worldStep > kLongWaitingStep)
        worldStep = kWaitingStep;
    blend.update(worldStep);
    return true;
}

// A one-shot effect or voice still playing is left to end by itself.
bool Sound::stopAtEnvelopeEnd()
{
    if (!has(kPlaying))
        return true;
    const int32_t channel = source_.channel();
    const bool longRunning = channel == SOUND_CHANNEL_AMBIENT || channel == SOUND_CHANNEL_MUSIC;
    const bool loops = thread_ && thread_->buffer().loops();
    if (longRunning || loops || bufferStopped() || !thread_)
        stop(true);
    return true;
}

bool Sound::followEnvelope(float previous)
{
    BlenderHeader& blend = envelope();
    if (blend.value == 0.0f)
        return true;
    if ((blend.value != previous || has(kRestoring)) && (has(kConnected) || has(kMuted)))
        setVolume(blend.value * 100.0f);
    if (has(kMuted) || (has(kPlaying) && has(kConnected)))
        return true;
    // The play starts at the envelope's level, not at the last volume: a fade-in never
    // begins with a burst at full volume.
    requested_ = blend.value * 100.0f;
    // When the play fails the envelope is switched off, so the start is not tried again on each
    // frame.
    if (play(false)) {
        blend.restart();
    } else {
        blend.value = 0.0f;
        blend.active = false;
    }
    return true;
}

bool Sound::blendIn(double fadeTime, double start)
{
    BlenderHeader& blend = envelope();
    // A fade already under way keeps its value and elapsed time; for a one-shot only the end is
    // set anew.
    const bool running = blend.active && blend.value != 0.0f;
    if (!running)
        blend.beginFadeIn(start, fadeTime);
    // A one-shot of 3 s with a start at 1 s gets its end at 3 + 1 + 0.2 = 4.2 s, with no fade
    // length.
    if (!has(kLoop))
        blend.beginFadeOut(sourceDuration() + start + kEndMargin, 0.0);
    if (!running) {
        blend.active = true;
        blend.value = 0.0f;
        blend.elapsed = 0.0;
    }
    return true;
}

// With an end at 10 s, 7 s elapsed and a rate of 0.5, the fade takes 2 s and 5 s are left. A
// negative end means none is set, and the time until the start counts instead.
float Sound::timeLeftInEnvelope() const
{
    const BlenderHeader& blend = script_->blend;
    double left;
    if (blend.end >= 0.0) {
        const double fadeLength = blend.fadeOut.rate > 0.0 ? 1.0 / blend.fadeOut.rate : 0.0;
        left = blend.end - blend.elapsed + fadeLength;
    } else {
        left = blend.start - blend.elapsed;
    }
    return float(std::max(left, 0.0));
}

bool Sound::blendOut(double fadeTime)
{
    BlenderHeader& blend = envelope();
    if (fadeTime == 0.0) {
        blend.value = 0.0f;
        blend.active = false;
        return true;
    }
    // A fade-out that will be over within fadeTime is kept, since a new one would make the sound
    // last longer.
    if (blend.end > 0.0 && timeLeftInEnvelope() <= fadeTime)
        return true;
    blend.low = 0.0f;
    blend.beginFadeOut(0.0, fadeTime);
    return true;
}

} // namespace qm
