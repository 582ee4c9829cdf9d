#pragma once

#include "platform/gfx/Records.h"

#include <cstdint>

namespace qm {

// One quad of a particle layer, the fields the dynamic batch reads. The particle code keeps
// these records; the batch clamps the colour in the record itself when it builds the quad.
struct ParticleQuadElement {
    uint8_t used = 0;
    float left = 0.0f, top = 0.0f, width = 1.0f, height = 1.0f; // texture rectangle
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    gfx::Vector3 centre;
    float quadWidth = 1.0f;
    gfx::Vector3 direction{0.0f, 1.0f, 0.0f}; // kinds 0, 4 and 5
    float quadHeight = 1.0f;
    gfx::Vector3 axis{0.0f, 1.0f, 0.0f};      // kinds 2, 3 and 4
};

} // namespace qm
