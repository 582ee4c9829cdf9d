#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// UTF-16 text counted in characters: a surrogate pair is one character, a lone surrogate
// unit counts as one too.

// The characters of the text.
size_t utf16Characters(std::u16string_view text);
// The unit offset of character index (the text's end beyond its last character).
size_t utf16Offset(std::u16string_view text, size_t index);
// The character at unit offset at, which moves past it; lone surrogates read as themselves.
char32_t utf16Next(std::u16string_view text, size_t& at);
// The units of one character (one, or a pair above U+FFFF).
std::u16string utf16Encode(char32_t character);

} // namespace qm
