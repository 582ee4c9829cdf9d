#pragma once

#include "audio/SoundChannel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class SoundSource;
class SoundSystem;
struct FrameTimeStep;

// The sound sources of the four channels, each list sorted by name (byte order). Everything
// runs under the sound lock; update is the streaming thread's cycle.
class SoundPackages {
public:
    static constexpr double kIdleTimeout = 30.0; // world seconds without instances
    static constexpr size_t kNameLimit = 127;
    // Loading progress: stage and fraction done.
    using Progress = std::function<void(int32_t stage, float fraction)>;

    explicit SoundPackages(SoundSystem& system);
    ~SoundPackages();
    SoundPackages(const SoundPackages&) = delete;
    SoundPackages& operator=(const SoundPackages&) = delete;

    // The source of a script's sound name: random variants ("door##"), then aliases. Null
    // only for a channel outside 0..3.
    SoundSource* findOrCreateSource(int32_t channel, const char* name);
    void update(const FrameTimeStep& step);
    bool releaseAll();
    // The two passes around loading: buffers of unused sources go, then every thread of a
    // source with instances gets its buffer.
    void releaseUnusedBuffers(const Progress& progress = {});
    bool allocateUsedBuffers(const Progress& progress = {});

    bool allocateOnCreate() const { return allocateOnCreate_; }
    const std::vector<std::unique_ptr<SoundSource>>& sources(int32_t channel) const { return sources_[channel]; }
    SoundSystem& system() { return system_; }

private:
    std::string pickVariant(int32_t channel, std::string name);
    std::string resolveAlias(int32_t channel, const std::string& name, std::string& alias);

    SoundSystem& system_;
    bool allocateOnCreate_ = true;
    std::array<std::vector<std::unique_ptr<SoundSource>>, kSoundChannelCount> sources_;
};

} // namespace qm
