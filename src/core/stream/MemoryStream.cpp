/*
 * Keeps a stream's bytes in one memory block, either owned and growable or borrowed at a fixed
 * length, and converts it to and from zlib-packed form. Operations that replace the content build
 * a malloc buffer and hand it to adopt, which frees the old owned one and rewinds. Packed data has
 * a nine-byte header: a method byte, the stored size and the unpacked size. readPacked and unpack
 * check that header against the expected length and otherwise take the bytes as bare content.
 */
#include "core/stream/MemoryStream.h"

#include "core/log/Log.h"

#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>

namespace qm {

MemoryStream::MemoryStream(bool doublesOnGrowth) : doublesOnGrowth_(doublesOnGrowth) {}

MemoryStream::MemoryStream(void* data, int32_t size)
    : capacity_(std::max(size, 0)), ownsBuffer_(false), data_(static_cast<uint8_t*>(data)), size_(std::max(size, 0))
{
}

// The const_cast holds because readOnly_ makes write refuse, and a buffer that is not owned is
// never reused for inflating.
MemoryStream::MemoryStream(const void* data, int32_t size) : MemoryStream(const_cast<void*>(data), size)
{
    readOnly_ = true;
}

MemoryStream::~MemoryStream() { release(); }

MemoryStream::MemoryStream(MemoryStream&& other) noexcept { *this = std::move(other); }

// The source is left as an empty, owning stream that can be written again; only its growth mode
// and line number stay.
MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept
{
    if (this != &other) {
        release();
        lineNumber = other.lineNumber;
        position_ = std::exchange(other.position_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        ownsBuffer_ = std::exchange(other.ownsBuffer_, true);
        doublesOnGrowth_ = other.doublesOnGrowth_;
        readOnly_ = std::exchange(other.readOnly_, false);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MemoryStream::release()
{
    if (ownsBuffer_)
        std::free(data_);
    data_ = nullptr;
    size_ = position_ = capacity_ = 0;
    // An empty stream counts as owning, so a later write may allocate.
    ownsBuffer_ = true;
    readOnly_ = false;
}

// Makes room for extra bytes beyond size_, not beyond the position. It moves the content to a new
// block even if the old one had room, which also turns a borrowed or read-only buffer into an
// owned, writable copy. On failure the stream is unchanged.
bool MemoryStream::reserve(int32_t extra)
{
    // 64-bit arithmetic, so that rounding and doubling cannot overflow before the limit check.
    int64_t wanted = int64_t(size_) + (extra > 0 ? extra : 0);
    wanted = (wanted + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    if (doublesOnGrowth_)
        wanted *= 2;
    if (wanted > INT32_MAX) {
        Log::systemError("Can't allocate reserved memory stream buffer up to %i", INT32_MAX);
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(wanted)));
    if (!buffer) {
        Log::systemError("Can't allocate reserved memory stream buffer up to %i", int32_t(wanted));
        return false;
    }
    if (size_ > 0)
        std::memcpy(buffer, data_, size_t(size_));
    if (ownsBuffer_)
        std::free(data_);
    data_ = buffer;
    capacity_ = int32_t(wanted);
    ownsBuffer_ = true;
    readOnly_ = false;
    return true;
}

int32_t MemoryStream::write(const void* source, int32_t length)
{
    if (!source || length <= 0)
        return 0;
    if (readOnly_)
        return -1;
    // A borrowed buffer cannot grow, so the write is cut to what fits: at position 8 of 10,
    // writing 5 bytes stores 2.
    if (!ownsBuffer_) {
        length = position_ < size_ ? std::min(length, size_ - position_) : 0;
    } else {
        const int64_t end = int64_t(position_) + length;
        if (end > INT32_MAX)
            return -1;
        // The request counts from size_ and so includes any gap. With size 10, position 30 and 5
        // bytes to write, end is 35 and reserve is asked for 25; bytes 10 to 29 are then zeroed.
        if (end > capacity_ && !reserve(int32_t(end - size_)))
            return -1;
        if (position_ > size_) // a write past the end leaves no garbage in the gap
            std::memset(data_ + size_, 0, size_t(position_ - size_));
    }
    if (length > 0)
        std::memcpy(data_ + position_, source, size_t(length));
    position_ += length;
    if (ownsBuffer_ && position_ > size_) // a foreign buffer's size is its whole length
        size_ = position_;
    return length;
}

int32_t MemoryStream::read(void* destination, int32_t length)
{
    // The end is tested before the length, so even a zero-length read there gives -1.
    if (!destination || position_ >= size_)
        return -1;
    if (length <= 0)
        return 0;
    const int32_t count = std::min(length, size_ - position_);
    std::memcpy(destination, data_ + position_, size_t(count));
    position_ += count;
    return count;
}

int32_t MemoryStream::setPosition(int32_t position)
{
    // A negative position is ignored. One past the end is accepted: a write there fills the gap, a
    // read fails.
    if (position >= 0)
        position_ = position;
    return position_;
}

// Takes ownership of a malloc buffer. The buffer may be the current one, as when inflateFrom
// reuses it, and is then not freed.
void MemoryStream::adopt(uint8_t* buffer, int32_t size, int32_t capacity)
{
    if (ownsBuffer_ && buffer != data_)
        std::free(data_);
    data_ = buffer;
    size_ = size;
    capacity_ = capacity;
    position_ = 0;
    ownsBuffer_ = true;
    readOnly_ = false;
}

bool MemoryStream::compressInPlace(int level)
{
    const uLong n = uLong(size_);
    uLongf bound = n + n / 4096 + n / 16384 + 27;
    bound = std::max(bound, compressBound(n));
    auto* out = static_cast<uint8_t*>(std::malloc(bound));
    if (!out)
        return false;
    // An empty stream may have no buffer, so out stands in as a non-null source of zero bytes. On
    // return bound holds the packed length.
    const int rc = compress2(out, &bound, data_ ? data_ : out, n, level);
    if (rc != Z_OK) {
        std::free(out);
        Log::systemError("Failed compress memory stream (%i)", rc);
        return false;
    }
    // Capacity 0 makes the next write go through reserve, since the packed data may fill less or
    // more than a growth step.
    adopt(out, int32_t(bound), 0);
    return true;
}

// Packing replaces this stream's own content, which stays compressed afterwards. Without
// compression, or when it fails, the bytes go out bare with no header.
int32_t MemoryStream::writePacked(DataStream& target, bool compress, int level)
{
    const int32_t unpacked = size_;
    bool packed = false;
    if (compress) {
        packed = compressInPlace(level);
        if (!packed)
            Log::systemError("Can't compress memory data");
    }
    if (!packed)
        return writeAll(target, data_, size_);

    uint8_t header[kHeaderSize];
    header[0] = 1; // zlib
    const uint32_t stored = uint32_t(size_);
    // Both sizes are little-endian: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) {
        header[1 + i] = uint8_t(stored >> (8 * i));
        header[5 + i] = uint8_t(uint32_t(unpacked) >> (8 * i));
    }
    const int32_t method = writeAll(target, header, 1);
    if (method < 0)
        return method;
    const int32_t sizes = writeAll(target, header + 1, 8);
    if (sizes < 0)
        return sizes;
    const int32_t body = writeAll(target, data_, size_);
    if (body < 0)
        return body;
    return method + sizes + body;
}

// Turns a short write into -1, so callers need only test for a negative result.
int32_t MemoryStream::writeAll(DataStream& target, const void* bytes, int32_t length)
{
    if (length <= 0)
        return 0;
    const int32_t written = target.write(bytes, length);
    return written < 0 || written == length ? written : -1;
}

int32_t MemoryStream::readBare(DataStream& source, int32_t count)
{
    // Checked before allocating, so a corrupt count cannot ask for more than the source holds; the
    // old content survives this refusal.
    if (count < 0 || count > source.remaining())
        return -1;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(count > 0 ? count : 1)));
    adopt(buffer, buffer ? count : 0, buffer ? count : 0);
    if (!buffer)
        return -1;
    if (count == 0)
        return 0;
    const int32_t got = source.read(data_, count);
    // A partial body is dropped rather than left looking complete.
    if (got != count) {
        release();
        return got < 0 ? got : -1;
    }
    return got;
}

bool MemoryStream::inflate(uint32_t unpackedSize)
{
    return inflateFrom(data_, uint32_t(size_), unpackedSize);
}

// Unpacks into the current buffer when it suits, otherwise into a new one. The unpacked size must
// match exactly. After a failure the old content remains only if a new buffer was used.
bool MemoryStream::inflateFrom(const uint8_t* packed, uint32_t packedSize, uint32_t unpackedSize)
{
    const size_t bytes = unpackedSize > 0 ? unpackedSize : 1;
    // A stream loaded again and again keeps its buffer when the next content fits it
    // without wasting more than half of it.
    const size_t allocated = ownsBuffer_ && data_ ? malloc_usable_size(data_) : 0;
    // Input inside this buffer, as inflate passes it, rules out reuse: the output would overwrite
    // packed bytes not yet read.
    const bool packedInside = data_ && packed >= data_ && packed < data_ + allocated;
    const bool reuse = allocated >= bytes && allocated / 2 <= bytes && !packedInside;
    auto* out = reuse ? data_ : static_cast<uint8_t*>(std::malloc(bytes));
    int rc = Z_MEM_ERROR;
    uLongf length = unpackedSize;
    if (out)
        rc = uncompress(out, &length, packed, uLong(packedSize));
    if (rc == Z_OK && length != unpackedSize)
        rc = Z_DATA_ERROR;
    if (rc != Z_OK) {
        if (reuse)
            release(); // the old content is overwritten
        else
            std::free(out);
        Log::systemError("Failed decompress memory stream (%i)", rc);
        Log::error("Can't decompress memory stream data");
        return false;
    }
    adopt(out, int32_t(length), 0);
    return true;
}

// The bytes must lie outside this stream's own buffer, because adopt frees that before the copy.
int32_t MemoryStream::copyIn(const uint8_t* bytes, int32_t count)
{
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(count > 0 ? count : 1)));
    adopt(buffer, buffer ? count : 0, buffer ? count : 0);
    if (!buffer)
        return -1;
    if (count > 0)
        std::memcpy(buffer, bytes, size_t(count));
    return count;
}

// Returns the bytes taken from the source, header included, not the unpacked size. A negative
// length means the length is unknown, and then only a valid header is accepted. With wholeStream
// the source should be at its start, since size() counts from there.
int32_t MemoryStream::readPacked(DataStream& source, bool wholeStream, int32_t length)
{
    const int32_t expected = wholeStream ? source.size() : length;
    // As unsigned, a negative length becomes huge and goes on to the header; lengths too short for
    // a header plus content are read bare.
    if (uint32_t(expected) <= uint32_t(kHeaderSize))
        return readBare(source, expected);

    uint8_t header[kHeaderSize];
    int32_t got = source.read(header, 1);
    if (got < 0)
        return got;
    const int32_t sizesRead = source.read(header + 1, 8);
    if (sizesRead < 0)
        return sizesRead;
    if (got != 1 || sizesRead != 8)
        return -1;
    auto u32 = [&](int at) {
        return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
               uint32_t(header[at + 3]) << 24;
    };
    const uint8_t method = header[0];
    const uint32_t stored = u32(1);
    const uint32_t unpacked = u32(5);

    const bool known = expected >= 0;
    // For an expected length of 109 the header must say 100 stored bytes. Any other value means
    // these nine bytes are content, so the source steps back and all 109 are read bare.
    if (method > 1 || (known && uint64_t(stored) + kHeaderSize != uint64_t(uint32_t(expected)))) {
        if (!known) { // nothing to take as bare content
            release();
            return -1;
        }
        source.seek(-kHeaderSize, DataStream::Current);
        return readBare(source, expected);
    }
    // Both sizes come from the data, so they are bounded before anything is allocated from them.
    if (stored > uint32_t(source.remaining()) || (method == 1 && unpacked > kMaxUnpackedSize))
        return -1;
    const int32_t body = readBare(source, int32_t(stored));
    if (body < 0)
        return body;
    // Method 0 is stored uncompressed, so the body just read is already the content.
    if (method == 1 && !inflate(unpacked))
        return -1;
    return body + kHeaderSize;
}

// Does for a block in memory what readPacked does for a stream, and returns size on success.
int32_t MemoryStream::unpack(const uint8_t* bytes, int32_t size)
{
    if (size < 0 || (size > 0 && !bytes))
        return -1;
    if (size > kHeaderSize) {
        auto u32 = [&](int at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        const uint8_t method = bytes[0];
        const uint32_t stored = u32(1);
        const uint32_t unpacked = u32(5);
        if (method <= 1 && uint64_t(stored) + kHeaderSize == uint64_t(size)) {
            if (method == 0)
                return copyIn(bytes + kHeaderSize, int32_t(stored)) < 0 ? -1 : size;
            if (unpacked > kMaxUnpackedSize || !inflateFrom(bytes + kHeaderSize, stored, unpacked)) {
                // Drops whatever the stream held before, which a failed inflateFrom can leave in
                // place.
                release();
                return -1;
            }
            return size;
        }
    }
    return copyIn(bytes, size); // not a block of this length: bare content
}

} // namespace qm
