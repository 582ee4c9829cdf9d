#pragma once

namespace qm {

// An object that names the light set of the lights linked to it (models do).
class LightSetHolder {
public:
    virtual ~LightSetHolder() = default;

    virtual const char* lightSetName() const = 0;
};

} // namespace qm
