/*
 * Converts text between Windows-1251, UTF-16 and UTF-8 and changes the case of single code page
 * bytes. The one-character functions hold the mapping, and the string functions loop over them.
 * UTF-8 goes through appendUtf8 and nextUtf8, which work on whole code points, so the UTF-16
 * functions split and join surrogate pairs themselves. Nothing here reports an error: what cannot
 * be converted becomes a replacement character.
 */
#include "platform/os/Cp1251.h"

#include <array>

namespace qm::os {
namespace {

// Code points of 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F. 0x98 is unassigned
// and kept as U+0098 so that every byte survives a round trip.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The first byte tells the length and each later byte carries six bits. U+0416 takes two bytes:
// 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at i; a malformed byte decodes as U+FFFD.
char32_t nextUtf8(std::string_view text, size_t& i)
{
    // At least one byte is consumed on each call, so the callers' loops end on malformed text too.
    // The caller must make sure that i is inside the text.
    const auto b = static_cast<unsigned char>(text[i++]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b >= 0x80 && extra == 0)
        return 0xFFFD;
    // The mask drops the length bits of the first byte. For 0xD0 0x96 it leaves 0x10, and the loop
    // makes 0x10 << 6 | 0x16 = 0x416.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so it starts the next one: 0xD0 0x41
        // gives U+FFFD and then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

} // namespace

char16_t cp1251ToUtf16(unsigned char c)
{
    if (c < 0x80)
        return c;
    // The 64 letters lie in the same order in both sets: 0xC6 becomes 0x0410 + 6 = U+0416.
    if (c >= 0xC0)
        return char16_t(0x0410 + (c - 0xC0));
    return kHigh[c - 0x80];
}

unsigned char utf16ToCp1251(char16_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

std::u16string cp1251ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += cp1251ToUtf16(static_cast<unsigned char>(c));
    return out;
}

// Works per UTF-16 unit, so a character stored as a surrogate pair becomes two "?", where
// utf8ToCp1251 gives one.
std::string utf16ToCp1251(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += char(utf16ToCp1251(c));
    return out;
}

std::string cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendUtf8(out, cp1251ToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextUtf8(text, i);
        // The test comes before the cast, which would otherwise cut a large code point down to an
        // unrelated character.
        out += char(cp > 0xFFFF ? '?' : utf16ToCp1251(char16_t(cp)));
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = nextUtf8(text, i);
        // A code point above U+FFFF becomes a surrogate pair. U+1F600 less 0x10000 is 0xF600,
        // whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A pair is joined into one code point, and the ++i below skips its second half. The
        // length is checked before text[i + 1] is read.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        appendUtf8(out, cp);
    }
    return out;
}

unsigned char cp1251ToLower(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
        return static_cast<unsigned char>(c + 32);
    // These letters have no fixed distance between their cases, so each pair is listed.
    switch (c) {
    case 0xA8: return 0xB8; // Yo
    case 0x80: return 0x90;
    case 0x81: return 0x83;
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8D: return 0x9D;
    case 0x8E: return 0x9E;
    case 0x8F: return 0x9F;
    case 0xA1: return 0xA2;
    case 0xA3: return 0xBC;
    case 0xA5: return 0xB4;
    case 0xAA: return 0xBA;
    case 0xAF: return 0xBF;
    case 0xB2: return 0xB3;
    case 0xBD: return 0xBE;
    default: return c;
    }
}

unsigned char cp1251ToUpper(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || c >= 0xE0)
        return static_cast<unsigned char>(c - 32);
    // Searches the pairs of cp1251ToLower backwards, so they are kept in one place: for 0xB8 it
    // stops at 0xA8. A byte without an upper case comes back unchanged.
    for (int u = 0x80; u < 0xC0; ++u)
        if (u != c && cp1251ToLower(static_cast<unsigned char>(u)) == c)
            return static_cast<unsigned char>(u);
    return c;
}

} // namespace qm::os
