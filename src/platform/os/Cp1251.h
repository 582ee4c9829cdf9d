#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// Windows-1251, the engine's 8-bit text, to and from UTF-16 and UTF-8.
char16_t cp1251ToUtf16(unsigned char c);
// '?' for a character the code page lacks.
unsigned char utf16ToCp1251(char16_t c);

std::u16string cp1251ToUtf16(std::string_view text);
std::string utf16ToCp1251(std::u16string_view text);
std::string cp1251ToUtf8(std::string_view text);
std::string utf8ToCp1251(std::string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Case folding of the code page's letters (Latin and Cyrillic).
unsigned char cp1251ToLower(unsigned char c);
unsigned char cp1251ToUpper(unsigned char c);

} // namespace qm::os
