#pragma once

class btCollisionDispatcher;

namespace qm::phys::bullet {

// Capsules meet triangles as spheres: one at each end of the capsule's segment and one where
// the segment passes nearest each edge of the triangle. Bullet's general convex test sees a
// capsule as a bare segment, finds one point a step and none once a segment lying in a
// triangle's plane sinks a radius deep: a capsule lying on a floor rocks, rolls faster and
// faster and sinks through it.
void useCapsuleTriangleContacts(btCollisionDispatcher& dispatcher);

} // namespace qm::phys::bullet
