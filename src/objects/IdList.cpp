/*
 * Searches lists of object ids, either for the object behind an entry or for the first position
 * holding a given id.
 */
#include "objects/IdList.h"

#include "objects/ObjectHandle.h"

#include <algorithm>

namespace qm {

GameObject* objectAtIndex(const IdList& ids, size_t index)
{
    const int32_t id = ids[index];
    return id == 0 ? nullptr : resolveObjectHandle(uint32_t(id));
}

int32_t findInIntArray(const IdList& ids, int32_t id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : int32_t(found - ids.begin());
}

} // namespace qm
