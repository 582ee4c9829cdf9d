#pragma once

#include <cstdint>

namespace qm {

class ImageBuffer;

// TGA files as the engine reads them: uncompressed or run-length true colour, 24 or 32 bits,
// no image id and no colour map.
class TgaCodec {
public:
    static constexpr int32_t kHeaderSize = 18;

    // The header is one the reader takes (the data may still be refused by loadTGA).
    static bool isTga(const uint8_t* data, uint32_t size);
    static bool loadTGA(const uint8_t* data, uint32_t size, ImageBuffer& image);
};

} // namespace qm
