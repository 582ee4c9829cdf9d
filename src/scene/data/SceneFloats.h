#pragma once

#include "core/math/Pose.h"

namespace qm {

class StreamReader;

// Floats of scene records (poses, sizes, camera limits, volume points) are read unchecked
// and checked per record, so one bad record is refused by name while the rest of the file
// loads. A value is kept when finite and within 100 km either way: past any world, and
// small enough that squares and products of two such values stay finite.
inline constexpr float kMaxSceneValue = 100000.0f;

bool withinScene(float v);
bool withinScene(const Vector3& v);
bool withinScene(const Pose& pose);

Vector3 readVectorUnchecked(StreamReader& in);
Pose readPoseUnchecked(StreamReader& in);

} // namespace qm
