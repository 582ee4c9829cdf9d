#pragma once

#include "core/util/IntArray.h"

#include <cstddef>

namespace qm {

class GameObject;

// The object of the id at index (the caller checks the index); null for id 0
// or an id outside the current repository.
GameObject* objectAtIndex(const IdList& ids, size_t index);
// The position of id, or -1.
int32_t findInIntArray(const IdList& ids, int32_t id);

} // namespace qm
