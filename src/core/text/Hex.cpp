/*
 * Turns bytes into hexadecimal text and back, with a digit string for encoding and a lookup table
 * for decoding.
 */
#include "core/text/Hex.h"

#include "core/util/HexDigits.h"

namespace qm {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

} // namespace

std::string hexEncode(const void* bytes, size_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    std::string text(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        // The byte 0x3F gives '3' from the shift and 'F' from the mask, since 0x3F & 15 is 15.
        text[2 * i] = kDigits[in[i] >> 4];
        text[2 * i + 1] = kDigits[in[i] & 15];
    }
    return text;
}

bool hexDecode(std::string_view text, size_t count, void* out)
{
    if (text.size() != count * 2)
        return false;
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) {
        // Without the unsigned cast, a character above 127 could become a negative index.
        const uint8_t high = kHexDigitValues[static_cast<unsigned char>(text[2 * i])];
        const uint8_t low = kHexDigitValues[static_cast<unsigned char>(text[2 * i + 1])];
        bytes[i] = uint8_t(high * 16 + low);
    }
    return true;
}

} // namespace qm
