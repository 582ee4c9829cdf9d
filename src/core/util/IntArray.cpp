/*
 * Stores an integer list as a count followed by its values, and reads it back whole or not at all.
 */
#include "core/util/IntArray.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t writeIntArray(DataStream& stream, const IdList& values)
{
    StreamWriter writer(stream);
    writer.u32(uint32_t(values.size()));
    for (int32_t v : values)
        writer.i32(v);
    return writer.result();
}

bool readIntArray(DataStream& stream, IdList& values)
{
    StreamReader reader(stream);
    values.assign(reader.count(4), 0);
    for (int32_t& v : values)
        v = reader.i32();
    // Values read before the failure are dropped, so callers get no half-filled list.
    if (!reader.ok())
        values.clear();
    return reader.ok();
}

} // namespace qm
