#pragma once

#include "audio/SoundScript.h"
#include "core/math/Vector3.h"
#include "objects/GameObject.h"
#include "platform/sound/Records.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class SoundSource;
class SoundSystem;
class SoundThread;

// One sound that a scene, a voice, a movie or a script plays: made from a source, joins
// its instances when pushed, connects a thread with its own buffer to play, and drops it
// again when stopped or muted. Main thread only, under the sound lock for every change of
// playing state; the streaming thread only sees its thread and buffer.
class Sound : public GameObject {
public:
    enum Flag : uint32_t {
        kLoop = 1,
        kPlaying = 2,
        kConnected = 4,
        kPushed = 8,
        kInHandler = 16,
        kMuted = 32,
        k3D = 64,
        kPositioned = 128,
        kParametersSet = 256,
        kPositionChanged = 512,
        kParametersChanged = 1024,
        kRestoring = 2048,
        kInPlay = 4096,
        kAutoreleaseAsked = 8192,
        kAutorelease = 16384,
        kDone = 32768,
        kAttenuated = 1048576,
    };
    static constexpr size_t kNameLimit = 127;
    static constexpr float kMoveThreshold = 0.05f;
    // Bits a save game never brings back: a read sound is neither connected, pushed, in a
    // handler nor muted.
    static constexpr uint32_t kNotRestored = kConnected | kPushed | kInHandler | kMuted;

    Sound(SoundSource& source, const char* name, bool loop, bool is3D);
    ~Sound() override;

    GameObjectKind kind() const override { return GO_SOUND; }
    uint32_t creationParameter() const override;
    const char* displayName() const override { return name_.c_str(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override;
    void retire() override
    {
        script_->releaseScriptHandle();
        GameObject::retire();
    }

    bool play(bool autorelease);
    // The play that brings back a sound read from a save (restoring set): allowed in
    // autorelease mode too. Otherwise as play(false).
    bool restorePlay();
    bool stop(bool withEvents);
    bool setVolume(float percent);
    bool refreshVolume();
    bool connect(double startTime);
    bool disconnect();
    bool setPosition(const Vector3& position);
    void apply3D(bool immediate);
    bool blendIn(double fadeTime, double start);
    bool blendOut(double fadeTime);
    bool teleportToWaypoint(const char* waypoint);
    double sourceDuration();
    double duration();
    bool fireEvent(int32_t slot);
    // Fires the slot; false when the handler released this sound, which is then left untouched.
    bool fireEventAndSurvive(int32_t slot);
    // The main update, answering whether it went through (false: a restore or the envelope failed).
    bool update(const FrameTimeStep& step);

    // The next play puts the sound in autorelease mode.
    void askAutorelease() { flags_ |= kAutoreleaseAsked; }
    // Autorelease at once: the sound is deleted once it has stopped (a movie's fading track).
    void setAutorelease() { flags_ |= kAutoreleaseAsked | kAutorelease; }
    // The engine's positional auto sound: parameters other than the position.
    void setMinimumDistance(float distance);

    uint32_t flags() const { return flags_; }
    bool has(uint32_t flag) const { return (flags_ & flag) != 0; }
    bool isPlaying() const { return has(kPlaying); }
    bool isDone() const { return has(kDone); }
    bool inHandler() const { return has(kInHandler); }
    float volume() const { return volume_; }
    double muteTime() const { return muteTime_; }
    const sound::BufferParameters3D& parameters3D() const { return parameters3D_; }
    SoundThread* thread() const { return thread_; }
    SoundSource& source() { return source_; }
    SoundSystem& system();
    SoundScript& script() { return *script_; }
    BlenderHeader& envelope() { return script_->blend; }

private:
    void setFlag(uint32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }
    bool startPlay(bool autorelease, bool restoring);
    bool applyMuteRule(float decibelsAbove);
    void unmute();
    void mute();
    bool stopAtEnvelopeEnd();
    bool stepEnvelope(const FrameTimeStep& step);
    bool followEnvelope(float previous);
    bool bufferStopped() const;
    float timeLeftInEnvelope() const;

    uint32_t flags_ = 0;
    double muteTime_ = 0.0;
    float volume_ = 100.0f;
    // The percent asked for before distance attenuation, so that a refresh attenuates once.
    float requested_ = 100.0f;
    std::string name_;
    SoundThread* thread_ = nullptr;
    SoundSource& source_;
    sound::BufferParameters3D parameters3D_;
    std::unique_ptr<SoundScript> script_;
};

} // namespace qm
