/*
 * Reads and writes a box in one fixed order: half extents, pose, then the signed bone index.
 */
#include "model/MeshBounds.h"

#include "core/math/MathStream.h"

namespace qm {

void MeshBounds::read(StreamReader& in)
{
    halfExtents = readVector(in);
    boxTransform = readPose(in);
    boneIndex = in.i32();
}

void MeshBounds::write(StreamWriter& out) const
{
    writeVector(out, halfExtents);
    writePose(out, boxTransform);
    out.i32(boneIndex);
}

} // namespace qm
