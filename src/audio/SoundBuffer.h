#pragma once

#include <cstdint>
#include <memory>

namespace qm {

class SoundThread;
class SoundSource;

namespace sound {
class Buffer;
class Buffer3D;
struct BufferParameters3D;
} // namespace sound

// The device buffer of one playing voice: the whole decoded sound, or a ring of the
// channel's buffer length that the streaming thread refills. Ring positions are kept as
// offset and base pairs: the total is base + offset. Under the sound lock unless said.
class SoundBuffer {
public:
    enum Flag : uint32_t {
        kPlaying = 1,
        kLooping = 4,
        k3D = 8,
        kStreamed = 16,
        kError = 32,
        kStarted = 64,
    };
    enum Pair { kWritePair, kDataEndPair };
    static constexpr int64_t kSafetyMargin = 32; // bytes kept off the cursors

    SoundBuffer(SoundThread& thread, bool is3D);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    bool allocate();
    bool deallocate();
    bool reset();
    bool play(bool loop);
    bool stop();
    bool setVolume(int32_t hundredthsOfDb);
    // Not under the lock.
    bool set3DParameters(const sound::BufferParameters3D& parameters, bool immediate);
    // The next region to fill, into lockStart and lockSize; false when there is none.
    bool writableRegion();
    bool write(const void* bytes, uint32_t count, uint32_t offset);
    bool setCursor(uint32_t offset);
    bool restoreIfLost(bool refill);
    // The end test of a streaming cycle; stops a buffer that played past its data.
    bool checkEnd();
    void advance(Pair pair, uint32_t count);

    bool allocated() const { return dsBuffer_ != nullptr; }
    bool playing() const { return (flags & kPlaying) != 0; }
    bool streamed() const { return (flags & kStreamed) != 0; }
    bool loops() const { return (flags & kLooping) != 0; }
    bool is3D() const { return (flags & k3D) != 0; }
    bool hasError() const { return (flags & kError) != 0; }
    void setError() { flags |= kError; }
    uint64_t writtenTotal() const { return uint64_t(writeBase) + writeOffset; }
    uint64_t dataEndTotal() const { return uint64_t(dataEndBase) + dataEndOffset; }
    uint64_t playedTotal() const { return uint64_t(playBase) + playOffset; }
    sound::Buffer* deviceBuffer() const { return dsBuffer_.get(); }
    SoundThread& thread() { return thread_; }

    uint32_t status = 0;
    double time = 0.0; // seconds: where the next decode of this buffer continues
    uint32_t dataEndOffset = 0;
    uint32_t dataEndBase = 0;
    uint32_t dataEndSize = 0;
    uint32_t writeOffset = 0;
    uint32_t writeBase = 0;
    uint32_t size = 0;
    uint32_t playOffset = 0;
    uint32_t playBase = 0;
    uint32_t playSize = 0;
    uint32_t lockStart = 0;
    uint32_t lockSize = 0;
    uint32_t playCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t flags = 0;

private:
    SoundSource& source();
    const char* name();
    int counter() const;
    void resetCounters();
    void rebaseWriteToCursor();
    // Reads the device's cursors; a play cursor behind the last one read has wrapped.
    bool readCursors();

    SoundThread& thread_;
    std::unique_ptr<sound::Buffer> dsBuffer_;
    std::unique_ptr<sound::Buffer3D> ds3DBuffer_;
};

} // namespace qm
