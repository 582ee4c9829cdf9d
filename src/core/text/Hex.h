#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Two upper-case digits per byte, high half first.
std::string hexEncode(const void* bytes, size_t count);
// Each pair of characters gives a byte through kHexDigitValues (core/util/HexDigits.h),
// so a character other than 0-9 and A-F counts as 0. False, with nothing written,
// unless the text has exactly 2 * count characters.
bool hexDecode(std::string_view text, size_t count, void* out);

} // namespace qm
