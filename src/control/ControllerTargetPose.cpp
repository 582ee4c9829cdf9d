/*
 * Saves and loads the two pose targets, reading into locals first so that a failed read keeps the
 * old values.
 */
#include "control/ControllerTargetPose.h"

#include "core/math/MathStream.h"

namespace qm {

int32_t ControllerTarget_WORLD::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writePose(out, pose);
    return out.result();
}

int32_t ControllerTarget_WORLD::read(DataStream& stream)
{
    StreamReader in(stream);
    const Pose read = readPose(in);
    if (in.failed())
        return -1;
    pose = read;
    // Twelve floats of four bytes: nine for the rotation and three for the translation.
    return 48;
}

int32_t ControllerTarget_LOCAL::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(objectId);
    writePose(out, pose);
    return out.result();
}

int32_t ControllerTarget_LOCAL::read(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t id = in.u32();
    const Pose read = readPose(in);
    if (in.failed())
        return -1;
    objectId = id;
    pose = read;
    // The four-byte object id and the 48 bytes of the pose.
    return 52;
}

} // namespace qm
