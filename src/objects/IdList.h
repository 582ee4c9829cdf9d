#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class GameObject;

// A growable list of 32-bit object ids; stored as a u32 count and the ids.
using IdList = std::vector<int32_t>;

// The object of the id at index (the caller checks the index); null for id 0
// or an id outside the current repository.
GameObject* objectAtIndex(const IdList& ids, size_t index);
// The position of id, or -1.
int32_t findInIntArray(const IdList& ids, int32_t id);
// Bytes transferred, or negative; a count beyond the bytes left is refused.
int32_t readIntArray(DataStream& stream, IdList& ids);
int32_t writeIntArray(DataStream& stream, const IdList& ids);

} // namespace qm
