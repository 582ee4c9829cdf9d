/*
 * Reads and writes the 60 bytes before a grid body: three u32 values, then the transform.
 */
#include "pathgrid/GridModelHeader.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

bool GridModelHeader::read(StreamReader& in)
{
    // Reading goes on after a mismatch; the failed reader makes the result false.
    if (in.u32() != kMagic || in.u32() != kGridKind)
        in.fail();
    word = in.u32();
    in.bytes(transform.data(), int32_t(transform.size()));
    return in.ok();
}

void GridModelHeader::write(StreamWriter& out) const
{
    out.u32(kMagic).u32(kGridKind).u32(word).bytes(transform.data(), int32_t(transform.size()));
}

} // namespace qm
