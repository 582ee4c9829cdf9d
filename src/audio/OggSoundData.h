#pragma once

#include "core/stream/MemoryStream.h"
#include "platform/sound/Records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class SoundBuffer;
class SoundSource;

// The decoder of one source's ".ogg" file: the whole compressed file stays in memory while
// it is open, and PCM is decoded into buffer regions on demand. The bytes are shared by every
// voice of the source; each streamed buffer reads them through its own decoder state, so its
// refills go on where the last one stopped instead of seeking a state that another voice
// moved. A whole buffer, decoded once, uses the source's own state. Each buffer keeps its own
// position in seconds. Under the sound lock.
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
    // Drops the decoder state kept for the buffer, before the buffer goes.
    void forget(const SoundBuffer& buffer);

    bool isOpen() const { return fileData_.data() != nullptr; }
    double totalTime() const { return totalTime_; }
    int32_t pcmBytes() const { return pcmBytes_; }
    const sound::WaveFormat& waveFormat() const { return waveFormat_; }

    // The memory callbacks vorbisfile reads the file through; the data source is a reader.
    static size_t readCallback(void* destination, size_t size, size_t count, void* source);
    static int seekCallback(void* source, int64_t offset, int origin);
    static int closeCallback(void* source);
    static long tellCallback(void* source);

private:
    // One vorbisfile state over the file's bytes, with its own read position.
    struct Reader;

    bool openFile();
    bool openReader(Reader& reader);
    void closeVoices();
    // The state the buffer decodes with; null when a new one does not open.
    Reader* readerFor(const SoundBuffer& buffer);
    // At most one packet's PCM into `to`, as ov_read gives it: bytes, 0 at the end, or an
    // error.
    long read(Reader& reader, uint8_t* to, uint32_t room);
    // Fills the rest of the region with silence after the end of the data.
    void fillSilence(SoundBuffer& buffer, uint32_t from, uint32_t length);
    const char* name() const;

    std::vector<uint8_t> scratch_; // decoded PCM; grows to the largest region, never shrinks
    SoundSource& owner_;
    MemoryStream fileData_;
    std::unique_ptr<Reader> main_;
    std::vector<std::unique_ptr<Reader>> voices_;
    double totalTime_ = 0.0;
    int32_t pcmBytes_ = 0;
    bool monoRequired_ = false;
    bool sameChannels_ = false; // every link has the first one's channel count
    sound::WaveFormat waveFormat_;
};

} // namespace qm
