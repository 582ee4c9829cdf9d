/*
 * Saves and restores the look target's stored fields: 4 bytes of flags, 12 of vector and 1 for
 * each bool make 18.
 */
#include "animation/LookTargetState.h"

#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t LookTargetState::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(trackerFlags);
    writeVector(out, target);
    out.boolean(found).boolean(freeLook);
    return out.result();
}

int32_t LookTargetState::read(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t flags = in.u32();
    const Vector3 at = readVector(in);
    const bool wasFound = in.boolean();
    const bool wasFree = in.boolean();
    // Everything goes through locals first, so a short stream returns -1 with the state unchanged.
    if (in.failed())
        return -1;
    trackerFlags = flags;
    target = at;
    found = wasFound;
    freeLook = wasFree;
    // The look and look-away phases start afresh.
    distance = 0.0f;
    lookTimer = 0.0;
    awayTimer = 0.0;
    return kStoredSize;
}

} // namespace qm
