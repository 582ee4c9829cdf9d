#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Value of each character as a hexadecimal digit: "0"-"9" and "A"-"F" only, every other
// character (lower-case letters included) 0.
const std::array<uint8_t, 256>& hexDigitTable();

// Two upper-case digits per byte, high half first.
std::string hexEncode(const void* bytes, size_t count);
// False, with nothing written, unless the text has exactly 2 * count characters.
bool hexDecode(std::string_view text, size_t count, void* out);

} // namespace qm
