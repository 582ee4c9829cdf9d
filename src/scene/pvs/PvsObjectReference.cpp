/*
 * Moves a reference to and from its 132-byte record, the index first, then the name.
 */
#include "scene/pvs/PvsObjectReference.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

void PvsObjectReference::read(StreamReader& in)
{
    index = in.i32();
    name = in.fixedString(128);
}

void PvsObjectReference::write(StreamWriter& out) const
{
    out.i32(index).fixedString(name, 128);
}

} // namespace qm
