#pragma once

#include <cstdint>
#include <vector>

namespace qm {

// What the shadow registry asks of the scene around it about its casters.
class ShadowWorld {
public:
    virtual ~ShadowWorld() = default;
    // The model exists, is visible and in view, and is not a main character hidden by the
    // Game camera mode.
    virtual bool casterTakesPart(uint32_t caster) = 0;
    // The lights that light the caster's elements.
    virtual void casterLights(uint32_t caster, std::vector<uint32_t>& out) = 0;
    // The distance from the active camera; false when the caster or the camera is missing.
    virtual bool casterDistance(uint32_t caster, float& distance) = 0;
};

} // namespace qm
