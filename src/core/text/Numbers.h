#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// What parseFloat gives for a text that is not a plain decimal number.
inline constexpr float kNoNumber = -12345.0f;

// Reads a configuration or data number: digits, minus signs, at most one point and at
// most one comma (read as the point); anything else gives kNoNumber. The empty text
// gives 0. Independent of the C locale.
float parseFloat(std::string_view text);

// atoi's reading, independent of the C locale: optional blanks, a sign, the leading
// digits; 0 without digits. Clamped to the 32-bit range.
int32_t parseInt(std::string_view text);

// printf's "%.Nf" with a point whatever the C locale.
std::string formatFixed(double value, int decimals);

} // namespace qm
