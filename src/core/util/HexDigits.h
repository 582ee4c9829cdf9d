#pragma once

#include <array>
#include <cstdint>

namespace qm {

// The value of each byte as a hexadecimal digit: "0"-"9" and "A"-"F" (upper case
// only) give 0 to 15, every other byte 0.
inline constexpr std::array<uint8_t, 256> kHexDigitValues = [] {
    std::array<uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = uint8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[size_t(c)] = uint8_t(c - 'A' + 10);
    return table;
}();

} // namespace qm
