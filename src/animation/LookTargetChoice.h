#pragma once

#include "core/math/Vector3.h"

namespace qm {

class GameObject;
class Model;
struct LookTargetState;

// Where a character looks this frame: the main dialog's aim, its controller's eye target,
// or the main character's head with look and look-away phases. dt is the frame's step.
void chooseLookTarget(Model& object, LookTargetState& state, double dt);
// Whether the chosen target may be looked at from the head: always in a dialog, the point
// ahead of the camera for a negative maximum distance, else within the distance while not
// looking away. The distance measured is kept in the state.
bool isTargetInRange(const Model& object, LookTargetState& state, Vector3& out, const Vector3& head,
                     float maxDistance);
// The translation of the object's bone, or of the object itself when it has no such bone.
bool boneWorldPosition(GameObject& object, const char* bone, Vector3& out);

} // namespace qm
