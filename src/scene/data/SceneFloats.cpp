/*
 * Reads scene floats without range checks and offers the withinScene tests that callers run
 * afterwards on the whole record.
 */
#include "scene/data/SceneFloats.h"

#include "core/stream/StreamReader.h"

namespace qm {

bool withinScene(float v)
{
    return v >= -kMaxSceneValue && v <= kMaxSceneValue; // false for NaN
}

bool withinScene(const Vector3& v)
{
    return withinScene(v.x) && withinScene(v.y) && withinScene(v.z);
}

bool withinScene(const Pose& pose)
{
    for (const Vector3& row : pose.rotation.row)
        if (!withinScene(row))
            return false;
    return withinScene(pose.translation);
}

Vector3 readVectorUnchecked(StreamReader& in)
{
    Vector3 v;
    v.x = in.f32Unchecked();
    v.y = in.f32Unchecked();
    v.z = in.f32Unchecked();
    return v;
}

// Twelve floats in stream order: three rotation rows, then the translation. A reader that has
// failed must be detected by the caller.
Pose readPoseUnchecked(StreamReader& in)
{
    Pose pose;
    for (Vector3& row : pose.rotation.row)
        row = readVectorUnchecked(in);
    pose.translation = readVectorUnchecked(in);
    return pose;
}

} // namespace qm
