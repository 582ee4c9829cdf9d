#pragma once

#include <cstdint>

namespace qm {

// One walk-grid cell, field by field as stored (10 bytes in a file).
struct GridCell {
    static constexpr int32_t kStoredSize = 10;
    static constexpr uint16_t kBlocked = 0x8000;
    static constexpr uint16_t kHeightMask = 0x7FFF;

    int16_t column = 0;        // lattice x index
    uint16_t height = 0;       // bit 15 blocked, bits 0-14 quantised floor height
    int16_t previousLink = -1; // index of the linked cell in row - 1, -1 none
    int16_t nextLink = -1;     // index of the linked cell in row + 1, -1 none
    uint8_t sides = 0;         // high nibble: places back to the left neighbour; low: forward to the right
    uint8_t reserved = 0;      // kept and written back

    bool blocked() const { return (height & kBlocked) != 0; }
    int32_t leftDistance() const { return sides >> 4; }
    int32_t rightDistance() const { return sides & 0x0F; }
    bool operator==(const GridCell&) const = default;
};

} // namespace qm
