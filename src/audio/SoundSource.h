#pragma once

#include "audio/OggSoundData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class Sound;
class SoundPackages;
class SoundSystem;
class SoundThread;
struct FrameTimeStep;

// Creation flags of sounds.
enum SoundCreateFlags : uint32_t {
    SOUND_CREATE_3D = 1, // positional, with distance attenuation
    SOUND_CREATE_LOOP = 2,
};

// One ".ogg" resource in use: its decoder, the sounds made from it (instances) and one
// thread with its buffer per sound connected for playing. Under the sound lock.
class SoundSource {
public:
    SoundSource(SoundPackages& packages, int32_t channel, std::string name, std::string alias);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // Null when the channel's kind has no file of this name, or the push fails.
    std::unique_ptr<Sound> createSound(uint32_t flags, const char* objectName, bool push);
    bool open();
    bool release();
    bool pushSound(Sound* sound);
    bool popSound(Sound* sound);
    SoundThread* createThread(bool is3D, double startTime);
    bool releaseThread(SoundThread* thread);
    // Buffers for every thread that has none.
    bool allocateThreads();
    bool releaseThreadBuffers();
    void update(const FrameTimeStep& step);
    double duration() const { return decoder_.totalTime(); }

    const char* name() const { return name_.c_str(); }
    const char* alias() const { return alias_.c_str(); }
    int32_t channel() const { return channel_; }
    bool isOpen() const { return decoder_.isOpen(); }
    float lastUse() const { return lastUse_; }
    OggSoundData& decoder() { return decoder_; }
    const std::vector<Sound*>& instances() const { return instances_; }
    const std::vector<std::unique_ptr<SoundThread>>& threads() const { return threads_; }
    SoundPackages& packages() { return packages_; }
    SoundSystem& system();

private:
    SoundPackages& packages_;
    std::string alias_;
    std::string name_;
    std::vector<Sound*> instances_;
    int32_t channel_;
    std::vector<std::unique_ptr<SoundThread>> threads_;
    OggSoundData decoder_;
    float lastUse_ = 0.0f;
};

} // namespace qm
