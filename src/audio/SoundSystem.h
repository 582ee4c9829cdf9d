#pragma once

#include "audio/SoundAttenuation.h"
#include "audio/SoundServices.h"
#include "audio/SoundVolumes.h"
#include "platform/sound/Records.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

class Sound;
class SoundPackages;
class SoundScene;
class ScriptSoundManager;
class StreamingThread;
struct FrameTimeStep;

namespace sound {
class Buffer;
class Device;
class Listener;
class Output;
} // namespace sound

// Fixed settings of the sound system; nothing in the game changes them.
struct SoundSettings {
    bool disabled = false;
    int32_t qualityIndex = 2;
};

// A row of the quality table: the primary format and the highest rate of decoded sources.
struct SoundQuality {
    uint16_t bits;
    uint32_t rate;
};
// Rows 0..2; other indexes give the last row.
const SoundQuality& soundQuality(int32_t index);

// The game's one sound object: the device, the primary format and listener, the channel
// volumes, the sound sources and the streaming thread. Main thread, except where a member
// says the streaming thread calls it too.
class SoundSystem {
public:
    // Buffer counters, for diagnostics: allocated and playing, each streamed/whole × 2D/3D.
    enum Counter { kStreamed2D, kStreamed3D, kWhole2D, kWhole3D };

    SoundSystem();
    // Stops the streaming thread and waits for it.
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    void attach(SoundServices services);
    const SoundServices& services() const { return services_; }

    // The sound lock, shared by the main thread and the streaming thread. Recursive.
    std::recursive_mutex& lock() { return lock_; }
    // Takes the lock by the spin rule: try, and sleep 1 ms between tries. Any thread.
    void spinLock();

    bool start();
    bool initDevice(uint32_t level);
    bool SetPrimaryBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits);
    bool Get3DListenerInterface(sound::Buffer* primary);
    bool update(const FrameTimeStep& step);
    // Releases the sources, the listener and the device; the streaming thread runs on.
    bool shutdown();

    // The current scene, or null; its camera feeds the listener and its sounds follow
    // volume changes. Enters the lock blocking.
    void setScene(SoundScene* scene);
    SoundScene* scene() const { return scene_; }
    // Re-applies the volumes of playing sounds (global ones unless skip is set, then the
    // scene's); false when one failed. Enters the lock blocking.
    bool applyVolumes(bool skip);

    // Global sounds: no scene, no repository id, never saved. A null name makes an unnamed
    // "g-auto-sound" that may exist more than once.
    Sound* createGlobalSound(const char* name, int32_t channel, const char* soundName, uint32_t flags);
    int32_t findGlobalSound(int32_t channel, const char* name) const;
    bool deleteGlobalSound(Sound* sound, int32_t channel);
    bool deleteGlobalSoundAt(int32_t channel, int32_t index, const char* name);
    bool deleteGlobalSounds();
    // The channel's global sounds, empty for a channel outside 0..3.
    const std::vector<std::unique_ptr<Sound>>& globalSounds(int32_t channel) const;

    // The object behind the script global "soundManager".
    ScriptSoundManager& scriptManager() { return *scriptManager_; }

    float channelGain(int32_t channel) const;
    float distanceGain(float distance) const { return attenuation_.gain(distance); }
    // The listener's last known position drives distanceGain's callers.
    const sound::ListenerParameters& listenerParameters() const { return listenerParameters_; }

    // Any thread, under the lock.
    sound::Device* device() const { return device_.get(); }
    bool running() const { return running_; }
    bool soundLog() const { return soundLog_; }
    void setSoundLog(bool on) { soundLog_ = on; }
    SoundPackages& packages() { return *packages_; }
    SoundSettings& settings() { return *settings_; }
    const SoundQuality& quality() const { return soundQuality(settings_->qualityIndex); }
    SoundVolumes& volumes() { return volumes_; }
    // The volumes copied in or out under the lock, for a caller that does not hold it.
    void setVolumes(const SoundVolumes& volumes);
    SoundVolumes volumesCopy();
    SoundAttenuation& attenuation() { return attenuation_; }
    const sound::DeviceCaps& caps() const { return caps_; }
    const sound::WaveFormat& primaryFormat() const { return primaryFormat_; }
    bool hasListener() const { return listener_ != nullptr; }
    void countAllocated(Counter counter, int32_t delta) { allocated_[counter] += delta; }
    void countPlaying(Counter counter, int32_t delta) { playing_[counter] += delta; }

    // One streaming cycle's clocks; zero without a clock service. Streaming thread.
    FrameTimeStep captureStep() const;

private:
    // Ends and joins the streaming thread, if one runs.
    void stopStreaming();
    bool createDevice();
    void reportCaps();
    bool setCooperativeLevel(uint32_t level);
    void updateListener();
    void updateGlobalSounds(const FrameTimeStep& step);
    void deleteDoneGlobalSounds();
    void discard(std::unique_ptr<Sound> sound);

    std::unique_ptr<sound::Device> device_;
    sound::Output* clockedOutput_ = nullptr; // owned by device_
    std::unique_ptr<sound::Listener> listener_;
    std::atomic<bool> running_ = false;
    std::unique_ptr<StreamingThread> thread_;
    std::recursive_mutex lock_;
    std::array<int32_t, 4> allocated_{};
    std::array<int32_t, 4> playing_{};
    sound::DeviceCaps caps_;
    sound::WaveFormat primaryFormat_;
    SoundVolumes volumes_;
    std::unique_ptr<SoundSettings> settings_;
    std::unique_ptr<SoundPackages> packages_;
    sound::ListenerParameters listenerParameters_;
    SoundAttenuation attenuation_;
    SoundServices services_;
    std::array<std::vector<std::unique_ptr<Sound>>, 4> globalSounds_;
    SoundScene* scene_ = nullptr;
    std::unique_ptr<ScriptSoundManager> scriptManager_;
    bool soundLog_ = true;
};

} // namespace qm
