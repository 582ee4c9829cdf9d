/*
 * Builds identifiers from a tag, a number and an optional tail, and prints them as hex.
 */
#include "platform/input/Guid.h"

namespace qm::input {

Guid Guid::make(const char (&tag)[5], std::uint32_t number, const std::uint8_t* tail)
{
    Guid g;
    for (int i = 0; i < 4; ++i)
        g.bytes[i] = static_cast<std::uint8_t>(tag[i]);
    // Lowest byte first: number 1 is stored as 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        g.bytes[4 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    // Without a tail the last eight bytes stay zero.
    for (int i = 0; tail && i < 8; ++i)
        g.bytes[8 + i] = tail[i];
    return g;
}

std::string Guid::text() const
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

} // namespace qm::input
