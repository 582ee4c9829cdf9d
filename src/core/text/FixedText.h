#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// Fixed names are 128-byte texts of at most 127 characters; longer names are cut.
inline constexpr size_t kNameSize = 128;
inline constexpr size_t kTextSize = 1024;

// Zero-fills out and copies at most 127 characters, up to the text's first zero.
void copyName128(std::string_view text, char (&out)[kNameSize]);
// Zero-fills out and copies at most 1023 characters, up to the text's first zero.
void copyText1024(char (&out)[kTextSize], std::string_view text);

// The text up to its first zero, cut to at most size - 1 characters: what a zero-filled
// buffer of that size would hold.
std::string fixedText(std::string_view text, size_t size = kNameSize);

// Without the space characters at both ends (tabs stay); one character stays as it is.
std::string_view trimSpaces(std::string_view text);

} // namespace qm
