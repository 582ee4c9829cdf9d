#pragma once

#include "core/stream/MemoryStream.h"
#include "platform/sound/Records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct OggVorbis_File;

namespace qm {

class SoundBuffer;
class SoundSource;

// The decoder of one source's ".ogg" file: the whole compressed file stays in memory while
// it is open, and PCM is decoded into buffer regions on demand. One decoder serves every
// voice of its source; each buffer keeps its own position in seconds. Under the sound lock.
class OggSoundData {
public:
    static constexpr int kMaxRelinks = 5;

    explicit OggSoundData(SoundSource& owner);
    ~OggSoundData();
    OggSoundData(const OggSoundData&) = delete;
    OggSoundData& operator=(const OggSoundData&) = delete;

    bool load(bool monoRequired);
    bool close();
    bool relink();
    bool decodeInto(SoundBuffer& buffer);
    bool decodeRegion(SoundBuffer& buffer, uint32_t start, uint32_t length);

    bool isOpen() const { return fileData_.data() != nullptr; }
    double totalTime() const { return totalTime_; }
    int32_t pcmBytes() const { return pcmBytes_; }
    const sound::WaveFormat& waveFormat() const { return waveFormat_; }

    // The memory callbacks vorbisfile reads the file through; the data source is the decoder.
    static size_t readCallback(void* destination, size_t size, size_t count, void* source);
    static int seekCallback(void* source, int64_t offset, int origin);
    static int closeCallback(void* source);
    static long tellCallback(void* source);

private:
    bool openFile();
    // Fills the rest of the region with silence after the end of the data.
    void fillSilence(SoundBuffer& buffer, uint32_t from, uint32_t length);
    const char* name() const;

    std::vector<uint8_t> scratch_; // decoded PCM; grows to the largest region, never shrinks
    SoundSource& owner_;
    MemoryStream fileData_;
    std::unique_ptr<OggVorbis_File> vorbisFile_;
    double totalTime_ = 0.0;
    int32_t pcmBytes_ = 0;
    bool monoRequired_ = false;
    sound::WaveFormat waveFormat_;
};

} // namespace qm
