#pragma once

#include "objects/GameObject.h"
#include "render/pass/PassLight.h"

#include <cstdint>

namespace qm {

class Intersection;
struct LightSet;

// The light game object (kind 9) as the element passes reach it through a handle: its flags
// word and the constants it sets. The scene's light object derives from it and gives the
// rest of the game object.
class Light : public GameObject, public PassLight {
public:
    using GameObject::GameObject;

    uint32_t lightFlags() const override { return flags_; }
    void setLightFlags(uint32_t flags) { flags_ = flags; }
    // The light set the light shines for now, and its filter volume; null when none.
    virtual const LightSet* currentLightSet() const { return nullptr; }
    virtual const Intersection* filterVolume() const { return nullptr; }

protected:
    uint32_t flags_ = 0;
};

} // namespace qm
