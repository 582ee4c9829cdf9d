#pragma once

#include <cstdint>

namespace qm {

// A cell id: low 16 bits the row index + 1, high 16 bits the index within the row + 1;
// 0 names no cell. Both halves read back as signed 16-bit numbers minus 1.
constexpr uint32_t makeCellId(int32_t row, int32_t index)
{
    return uint32_t(uint16_t(row + 1)) | uint32_t(uint16_t(index + 1)) << 16;
}

constexpr int32_t cellIdRow(uint32_t id)
{
    return int32_t(int16_t(uint16_t(id & 0xFFFF))) - 1;
}

constexpr int32_t cellIdIndex(uint32_t id)
{
    return int32_t(int16_t(uint16_t(id >> 16))) - 1;
}

} // namespace qm
