/*
 * Steps through UTF-16 text one character at a time: utf16Next() decides what a character is, and
 * the counting and the offsets rest on it.
 */
#include "ui/Utf16Text.h"

namespace qm {

namespace {

bool high(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool low(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

char32_t utf16Next(std::u16string_view text, size_t& at)
{
    // at must be below text.size(), as the unit is read without a test.
    const char16_t unit = text[at++];
    if (!high(unit) || at == text.size() || !low(text[at]))
        return unit;
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at++]) - 0xDC00);
}

size_t utf16Characters(std::u16string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count)
        utf16Next(text, at);
    return count;
}

size_t utf16Offset(std::u16string_view text, size_t index)
{
    size_t at = 0;
    for (; index > 0 && at < text.size(); --index)
        utf16Next(text, at);
    return at;
}

std::u16string utf16Encode(char32_t character)
{
    if (character < 0x10000)
        return std::u16string(1, char16_t(character));
    character -= 0x10000;
    return {char16_t(0xD800 + (character >> 10)), char16_t(0xDC00 + (character & 0x3FF))};
}

} // namespace qm
