#pragma once

#include <string>

namespace qm {
class KzPose;
}

namespace qm::test {

// The waypoint's text for qm-mkdata, named and placed at (x, y, z) facing +x.
std::string waypointText(KzPose& point, const std::string& name, float x, float y, float z);
// An animation's text for qm-mkdata whose root bone moves two units a second along x, looping,
// while walking, and stands still otherwise.
std::string rootTrack(bool walking);

} // namespace qm::test
