#pragma once

#include <array>
#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;

// The model file header in front of a grid body: magic, model kind 2, the header word
// and the 48-byte source transform, which a grid keeps and writes back unread.
struct GridModelHeader {
    static constexpr uint32_t kMagic = 0xFA840097u;
    static constexpr uint32_t kGridKind = 2;
    static constexpr int32_t kStoredSize = 60;

    uint32_t word = 0;
    std::array<uint8_t, 48> transform{};

    // False (reader failed) for a wrong magic or a kind other than 2.
    bool read(StreamReader& in);
    void write(StreamWriter& out) const;
};

} // namespace qm
