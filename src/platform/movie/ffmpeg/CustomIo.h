#pragma once

#include <cstdint>

struct AVIOContext;

namespace qm::movie {

using IoRead = int (*)(void* opaque, std::uint8_t* buffer, int size);
using IoWrite = int (*)(void* opaque, std::uint8_t* buffer, int size);
using IoSeek = std::int64_t (*)(void* opaque, std::int64_t offset, int whence);

// An FFmpeg I/O context over our callbacks (write given: an output), with its own buffer.
// Null when out of memory.
AVIOContext* openCustomIo(void* opaque, IoRead read, IoWrite write, IoSeek seek);
// Frees the context and its buffer; null is fine.
void closeCustomIo(AVIOContext*& io);

} // namespace qm::movie
