#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class StreamReader;
class StreamWriter;

// Names in data records: a u8 or u16 length, then the characters without a terminator.
// In memory a name holds at most 127 characters, so a longer stored name fails the read.
constexpr size_t kRecordNameMax = 127;

std::string readName8(StreamReader& in);
std::string readName16(StreamReader& in);
// Names longer than 127 characters are written cut to 127.
void writeName8(StreamWriter& out, std::string_view name);
void writeName16(StreamWriter& out, std::string_view name);
// The first 127 characters of a text, up to its first zero.
std::string recordName(std::string_view text);

} // namespace qm
