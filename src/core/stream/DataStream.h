#pragma once

#include <cstdint>

namespace qm {

// The one stream interface every reader and writer of the engine uses.
// Positions and lengths are signed 32-bit, as in the stored formats.
class DataStream {
public:
    enum Origin : int32_t { Begin = 0, Current = 1, End = 2 };

    virtual ~DataStream() = default;

    virtual bool reserve(int32_t extra) = 0;
    // Bytes written, negative on failure.
    virtual int32_t write(const void* source, int32_t length) = 0;
    // Bytes read, negative on failure. A memory stream reads -1 at its end, a file 0.
    virtual int32_t read(void* destination, int32_t length) = 0;
    virtual int32_t tell() = 0;
    virtual int32_t setPosition(int32_t position) = 0;
    virtual int32_t size() = 0;

    // End-relative offsets count backwards from the end. Always 0.
    int32_t seek(int32_t offset, int32_t origin);
    int32_t seekInRange(int32_t offset, int32_t origin, int32_t start, int32_t length);
    // Both return the restored position, not the count moved.
    int32_t writeAt(int32_t position, const void* source, int32_t length);
    int32_t readAt(int32_t position, void* destination, int32_t length);
    void noOperation(int32_t) {}

    int32_t remaining() { return size() - tell(); }

    int32_t lineNumber = 0;
};

} // namespace qm
