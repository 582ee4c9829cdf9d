#pragma once

#include "core/volume/IntersectionOBBox.h"

#include <array>
#include <string>

namespace qm {

struct LightSet;

// The light sets of one mode-indexed choice: a name per light mode and the library's set.
struct SceneLightChoice {
    std::array<std::string, 4> names;
    std::array<LightSet*, 4> sets{};
};

// A box placed by a trigger waypoint, or the far-away entry of a camera (screen), with the
// light sets used by objects inside it.
struct SceneLightArea {
    IntersectionOBBox box;
    SceneLightChoice choice;
    std::string name;
};

} // namespace qm
