/*
 * Runs the playing life of one sound: push joins it to its source, connect obtains a thread with a
 * buffer, play starts that buffer, and stop or mute gives the thread back. The state is kept in
 * one set of flags. Script handlers run in the middle of play and stop and may release the sound,
 * so those paths check that it survived before touching members again. Volume goes from the
 * percent asked for through distance gain and channel gain to the buffer's level, and reaching
 * silence can drop the thread until the volume rises again.
 */
#include "audio/Sound.h"

#include "audio/SoundAttenuation.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundScene.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "audio/SoundThread.h"
#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "script/ScriptHost.h"
#include "script/ScriptRef.h"

#include <cmath>
#include <string>

namespace qm {

namespace {

constexpr int32_t kSilence = -10000;

float distance(const sound::Vector3& a, const sound::Vector3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// A null name becomes an empty one, and a longer name keeps its first kNameLimit bytes.
std::string limitedName(const char* name)
{
    std::string text(name ? name : "");
    if (text.size() > Sound::kNameLimit)
        text.resize(Sound::kNameLimit);
    return text;
}

} // namespace

Sound::Sound(SoundSource& source, const char* name, bool loop, bool is3D)
    : GameObject(source.name()), name_(limitedName(name)), source_(source),
      script_(std::make_unique<SoundScript>(*this))
{
    if (loop)
        flags_ |= kLoop;
    // The two bits have separate uses: k3D is what connect asks a thread for, while kAttenuated
    // makes setVolume scale by the distance to the listener.
    if (is3D)
        flags_ |= k3D | kAttenuated;
}

Sound::~Sound()
{
    // The script's handles stop resolving before anything else goes.
    script_->releaseScriptHandle();
    if (has(kConnected) || has(kPushed))
        release();
}

SoundSystem& Sound::system()
{
    return source_.system();
}

uint32_t Sound::creationParameter() const
{
    return uint32_t(source_.channel());
}

bool Sound::push()
{
    if (has(kPushed))
        return Log::error("Sound [%s] already registered: Cant push twice", name_.c_str());
    if (!source_.pushSound(this))
        return false;
    flags_ |= kPushed;
    return true;
}

bool Sound::pop()
{
    if (has(kConnected))
        disconnect();
    if (!has(kPushed))
        return Log::error("Sound [%s] not registered: Can't pop", name_.c_str());
    source_.popSound(this);
    flags_ &= ~(kConnected | kPushed);
    return true;
}

void Sound::release()
{
    // The calls below take the lock again, so holds must nest on one thread. Each step is guarded
    // by its flag, which makes a second release do nothing.
    SoundLockHold hold(system());
    if (has(kConnected)) {
        Log::systemError("Sound Release: The sound instance [%s] is allocated. Deallocate before releasing",
                         name_.c_str());
        disconnect();
    }
    if (has(kPushed))
        pop();
}

bool Sound::connect(double startTime)
{
    SoundLockHold hold(system());
    if (has(kConnected))
        return Log::error("Sound [%s] already connected: Try to connect twice", name_.c_str());
    // The source takes this thread back in disconnect, so the pointer is only borrowed. A fresh
    // play starts at 0.0, an unmute at the time saved by mute.
    thread_ = source_.createThread(has(k3D), startTime);
    if (!thread_)
        return Log::error("Can't connect sound [%s]", name_.c_str());
    flags_ |= kConnected;
    return true;
}

// The 3D bit stays: a 3D sound that connects again after a stop or a mute is still 3D.
bool Sound::disconnect()
{
    // Only the connected flag without a thread is refused; with neither of them the call succeeds
    // and changes nothing.
    if (!thread_ && has(kConnected))
        return Log::error("Sound [%s] not connected: Try to disconnect", name_.c_str());
    SoundLockHold hold(system());
    if (thread_) {
        source_.releaseThread(thread_);
        thread_ = nullptr;
    }
    flags_ &= ~kConnected;
    return true;
}

bool Sound::play(bool autorelease)
{
    return startPlay(autorelease, false);
}

// A sound read from a save plays on in the mode it was saved in: only that play may start
// a sound in autorelease mode, a script's play is refused as ever.
bool Sound::restorePlay()
{
    return startPlay(false, has(kRestoring));
}

bool Sound::startPlay(bool autorelease, bool restoring)
{
    SoundLockHold hold(system());
    if (has(kAutorelease) && !restoring)
        return Log::error("Can't play sound [%s]: This sound in AUTORELEASE mode", name_.c_str());
    if (autorelease)
        flags_ |= kAutoreleaseAsked;
    // The request may come from this call or from an earlier askAutorelease; either way it takes
    // effect now, and later plays are refused by the test above.
    if (has(kAutoreleaseAsked))
        flags_ |= kAutorelease;
    // Cleared once used, so a restored sound is let past the autorelease refusal for a single
    // play.
    flags_ &= ~kRestoring;
    if (!has(kConnected) && !connect(0.0))
        return Log::error("Can't play sound [%s]: Delete this sound object from script", name_.c_str());
    if (has(kPlaying) && thread_ && thread_->buffer().allocated())
        thread_->buffer().stop();
    if (!has(kConnected))
        return Log::error("Can't play sound buffer [%s]: not allocated", name_.c_str());
    flags_ |= kPlaying;
    flags_ &= ~kMuted;
    // The flags are set before the event, so the handler sees a playing, unmuted sound. If it
    // released the sound, the play still answers true and no member is touched.
    if (!fireEventAndSurvive(S_EVENT_PLAY))
        return true;
    // While kInPlay is set, silence mutes the sound only when the channel gain is 0. A sound
    // silent through distance or its own 0 percent keeps its thread and is started below.
    flags_ |= kInPlay;
    refreshVolume();
    flags_ &= ~kInPlay;
    if (has(k3D))
        apply3D(true);
    // The refresh may have muted the sound and dropped its thread; that still counts as a
    // successful play, and unmute starts a buffer later.
    if (has(kConnected) && thread_ && !thread_->buffer().play(has(kLoop)))
        return Log::error("Can't play sound [%s]", name_.c_str());
    return true;
}

bool Sound::stop(bool withEvents)
{
    SoundLockHold hold(system());
    // A muted sound has given its thread back but still counts as playing, so it can be stopped
    // too.
    if (!has(kConnected) && !has(kMuted))
        return Log::error("The sound [%s] is not allocated (used ogg is [%s]). Can't stop", name_.c_str(),
                          source_.name());
    if (!has(kPlaying))
        return Log::error("The sound [%s] is not played. Can't stop", name_.c_str());
    if (has(kConnected) && !disconnect())
        return Log::error("Can't stop sound [%s]", name_.c_str());
    flags_ &= ~(kPlaying | kMuted);
    // blendOut works on this sound, so it must not be reached when the stop handler has released
    // it.
    if (withEvents && !script_->events.get(S_EVENT_STOP).empty() && !fireEventAndSurvive(S_EVENT_STOP))
        return true;
    blendOut(0.0);
    return true;
}

// With 80 asked for, a distance gain of 0.5 gives 40, which is cached in volume_; a channel gain
// of 0.5 then gives 20, which is range-checked and converted to a level of -2321.
bool Sound::setVolume(float percent)
{
    SoundLockHold hold(system());
    const float keptRequest = requested_, keptVolume = volume_;
    requested_ = percent;
    if (has(kAttenuated))
        percent *= system().distanceGain(distance(parameters3D_.position, system().listenerParameters().position));
    // The cached percent excludes the channel gain, so a change of that gain alone ends here
    // unless refreshVolume has reset the cache.
    if (std::fabs(volume_ - percent) < 0.001f)
        return true;
    volume_ = percent;
    const float gain = system().channelGain(source_.channel());
    percent *= gain;
    // Written as a negated range so that NaN is refused as well.
    if (!(percent >= 0.0f && percent <= 100.0f)) {
        // A refused value is not kept: a later play or refresh applies the last good percent.
        requested_ = keptRequest;
        volume_ = keptVolume;
        return Log::error("The sound [%s] volume is invalid (%s) expected in range 0..100%%: Can't set sound volume",
                          name_.c_str(), std::to_string(percent).c_str());
    }
    const int32_t decibels = decibelsFromPercent(percent);
    // Crossing the floor changes the state: above -10000 a muted sound connects and plays again,
    // at -10000 an unmuted one gives its thread back.
    if ((has(kPlaying) || has(kMuted)) && (gain == 0.0f || !has(kInPlay))) {
        if (decibels > kSilence && has(kMuted))
            unmute();
        else if (decibels == kSilence && !has(kMuted))
            mute();
    }
    if (has(kMuted))
        return true;
    if (!has(kConnected))
        return Log::error("Can't set volume for sound [%s]: Not allocated", name_.c_str());
    if (!thread_ || !thread_->buffer().setVolume(decibels))
        return Log::error("Can't set sound [%s] volume", name_.c_str());
    return true;
}

void Sound::unmute()
{
    flags_ &= ~kMuted;
    if (!has(kConnected) && !connect(muteTime_))
        Log::error("Can't unMUTE sound [%s]: Delete this sound object from script", name_.c_str());
    if (has(kConnected) && has(kPlaying)) {
        if (!thread_->buffer().play(has(kLoop)))
            Log::error("Can't play unMUTED sound [%s]", name_.c_str());
    } else if (!has(kConnected)) {
        Log::error("Can't play unMUTED sound buffer [%s]: not allocated", name_.c_str());
    }
}

void Sound::mute()
{
    // Read before disconnect, which takes away the buffer that holds the time. kPlaying stays set
    // through a mute, and unmute relies on it to start the new buffer.
    muteTime_ = thread_ ? thread_->buffer().time : 0.0;
    if (!has(kConnected)) {
        Log::error("The sound [%s] is not allocated. Can't MUTE", name_.c_str());
        return;
    }
    if (!has(kPlaying)) {
        Log::error("The sound [%s] is not played. Can't MUTE", name_.c_str());
        return;
    }
    if (!disconnect())
        Log::error("Can't MUTE sound [%s]", name_.c_str());
    flags_ |= kMuted;
}

// Starts from the percent asked for, not from the cached one, so a distance gain is
// applied once and not again on every options change.
bool Sound::refreshVolume()
{
    if (!has(kPlaying))
        return true;
    SoundLockHold hold(system());
    // No accepted percent lies within 0.001 of -1, so setVolume cannot return early as unchanged.
    volume_ = -1.0f;
    return setVolume(requested_);
}

bool Sound::setPosition(const Vector3& position)
{
    flags_ |= kPositioned;
    const sound::Vector3 p{position.x, position.y, position.z};
    // Distance is measured from the stored position, so small steps add up: after a dropped step
    // of 0.03, another one the same way is 0.06 off and is stored. While a change still waits for
    // apply3D, every new position is taken.
    if (distance(p, parameters3D_.position) >= kMoveThreshold || has(kPositionChanged)) {
        parameters3D_.position = p;
        flags_ |= kPositionChanged;
        return true;
    }
    return false;
}

void Sound::setMinimumDistance(float minimum)
{
    // Set even when the value is too close to the old one to be stored, because apply3D needs
    // either this bit or a position before it sends anything to the buffer.
    flags_ |= kParametersSet;
    if (std::fabs(parameters3D_.minDistance - minimum) >= 0.5f) {
        parameters3D_.minDistance = minimum;
        flags_ |= kParametersChanged;
    }
}

void Sound::apply3D(bool immediate)
{
    if (!has(kConnected) || !thread_ || !thread_->buffer().is3D())
        return;
    if (!has(kPositioned) && !has(kParametersSet))
        return;
    thread_->buffer().set3DParameters(parameters3D_, immediate);
    flags_ &= ~(kPositionChanged | kParametersChanged);
}

bool Sound::teleportToWaypoint(const char* waypoint)
{
    SoundScene* scene = system().scene();
    if (!scene)
        return Log::error("Can't search waypoints: Create scene first");
    Vector3 position;
    if (!scene->findWaypoint(waypoint ? waypoint : "", position))
        return Log::error("Required waypoint with name [%s] to execute TELEPORT for Sound object [%s]",
                          waypoint ? waypoint : "", name_.c_str());
    setPosition(position);
    return true;
}

double Sound::sourceDuration()
{
    // Opens the source on demand, so this works for a sound that is not connected; duration
    // refuses that case.
    if (!source_.isOpen() && !source_.open())
        return 0.0;
    return source_.duration();
}

double Sound::duration()
{
    if (!has(kConnected)) {
        Log::error("The sound [%s] is not allocated: Can't get sound duration", name_.c_str());
        return 0.0;
    }
    return sourceDuration();
}

bool Sound::fireEvent(int32_t slot)
{
    const std::string& handler = script_->events.get(slot);
    if (handler.empty())
        return true;
    ScriptHost* host = system().services().scriptHost;
    if (!host)
        return true;
    // Events can nest, so the earlier value is put back afterwards instead of clearing the bit
    // under an outer handler.
    const bool previous = has(kInHandler);
    flags_ |= kInHandler;
    const ScriptRef<SoundScript> self(script_.get());
    const bool answer = script_->events.fire(*host, slot, script_->ref());
    // The handler may have released this sound (a game load): touch nothing then.
    if (!self.get())
        return false;
    setFlag(kInHandler, previous);
    return answer;
}

bool Sound::fireEventAndSurvive(int32_t slot)
{
    // The answer of fireEvent cannot be used here: its false means either that the handler said no
    // or that the sound is gone. A separate reference tells the two apart.
    const ScriptRef<SoundScript> self(script_.get());
    fireEvent(slot);
    return self.get() != nullptr;
}

} // namespace qm
