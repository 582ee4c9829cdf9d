#include "objects/IdList.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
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

int32_t readIntArray(DataStream& stream, IdList& ids)
{
    StreamReader r(stream);
    const uint32_t count = r.count(4);
    IdList read(count);
    for (int32_t& id : read)
        id = r.i32();
    if (!r.ok())
        return -1;
    ids = std::move(read);
    return int32_t(4 + 4 * count);
}

int32_t writeIntArray(DataStream& stream, const IdList& ids)
{
    StreamWriter w(stream);
    w.u32(uint32_t(ids.size()));
    for (const int32_t id : ids)
        w.i32(id);
    return w.result();
}

} // namespace qm
