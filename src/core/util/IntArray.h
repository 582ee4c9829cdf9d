#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;

// A growable array of 32-bit values, such as a list of object ids.
using IdList = std::vector<int32_t>;

// Writes the count (u32) and the values; answers the bytes written or the first
// negative stream result.
int32_t writeIntArray(DataStream& stream, const IdList& values);
// Reads what writeIntArray wrote; the count is checked against the bytes left. On
// failure values is empty and the answer false.
bool readIntArray(DataStream& stream, IdList& values);

} // namespace qm
