#pragma once

#include "render/material/Material.h"

#include <span>

namespace qm {

// The colour groups of the scene's current light set as materials take them: per group six
// colours of three floats (global, main, ambient, diffuse, specular, environment). The light
// set implements it; models hand it to Material::setColors when the light set changes.
class LightSetColors {
public:
    virtual ~LightSetColors() = default;
    virtual std::span<const MaterialColorSet> colourGroups() const = 0;
};

} // namespace qm
