#pragma once

#include "platform/physics/Math.h"

class btTransform;
class btVector3;

// Conversions between our poses (rows, p · R + T) and the backend's (columns, R · p + T).
namespace qm::phys::bullet {

btVector3 toBt(Vec3 v);
Vec3 fromBt(const btVector3& v);
btTransform toBt(const Pose& pose);
Pose fromBt(const btTransform& t);

} // namespace qm::phys::bullet
