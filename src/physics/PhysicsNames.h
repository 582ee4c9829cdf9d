#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class StreamReader;
class StreamWriter;

// Names of physics data: a stored length above 127 is read whole and cut to 127
// characters, never failing the read.
std::string readCutName8(StreamReader& in);
std::string readCutName16(StreamReader& in);
void writeName8Cut(StreamWriter& out, std::string_view name);
void writeName16Cut(StreamWriter& out, std::string_view name);

} // namespace qm
