#pragma once

#include "core/stream/DataStream.h"

#include <cstddef>

namespace qm {

// A growable byte buffer. Grows in multiples of 4096 bytes (twice that when
// doublesOnGrowth is set). A non-owning stream never writes past its size.
class MemoryStream : public DataStream {
public:
    static constexpr int32_t kGrowthStep = 4096;
    static constexpr int32_t kHeaderSize = 9;
    static constexpr uint32_t kMaxUnpackedSize = 256u * 1024 * 1024;

    explicit MemoryStream(bool doublesOnGrowth = false);
    // Wrap bytes owned by someone else; writes stay within size. Over const bytes
    // (a read-only mapped file, a literal) every write fails with -1.
    MemoryStream(void* data, int32_t size);
    MemoryStream(const void* data, int32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    MemoryStream(MemoryStream&& other) noexcept;
    MemoryStream& operator=(MemoryStream&& other) noexcept;

    bool reserve(int32_t extra) override;
    int32_t write(const void* source, int32_t length) override;
    int32_t read(void* destination, int32_t length) override;
    int32_t tell() override { return position_; }
    int32_t setPosition(int32_t position) override;
    int32_t size() override { return size_; }

    // Both empty the stream: the buffer is freed when owned, and size, position
    // and capacity go to 0.
    void release();
    void freeBuffer() { release(); }

    // Writes the whole content to target, as a compressed block when compress is set
    // (the stream then holds the compressed bytes), bare otherwise. A write that takes
    // fewer bytes than given (a full disk) fails with -1.
    int32_t writePacked(DataStream& target, bool compress, int level);
    // Fills the stream from source: a block, or bare bytes when the data does not match
    // a block of the expected length. length -1 means unknown (trust the header).
    int32_t readPacked(DataStream& source, bool wholeStream, int32_t length);
    // The same for a whole block already in memory, read as readPacked reads it, but
    // inflated straight from the given bytes: nothing is copied on the way.
    int32_t unpack(const uint8_t* bytes, int32_t size);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    int32_t capacity() const { return capacity_; }
    bool ownsBuffer() const { return ownsBuffer_; }

private:
    bool compressInPlace(int level);
    static int32_t writeAll(DataStream& target, const void* bytes, int32_t length);
    int32_t readBare(DataStream& source, int32_t count);
    bool inflate(uint32_t unpackedSize);
    bool inflateFrom(const uint8_t* packed, uint32_t packedSize, uint32_t unpackedSize);
    int32_t copyIn(const uint8_t* bytes, int32_t count);
    void adopt(uint8_t* buffer, int32_t size, int32_t capacity);

    int32_t position_ = 0;
    int32_t capacity_ = 0;
    bool ownsBuffer_ = true;
    bool doublesOnGrowth_ = false;
    bool readOnly_ = false;
    uint8_t* data_ = nullptr;
    int32_t size_ = 0;
};

} // namespace qm
