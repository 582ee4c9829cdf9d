#pragma once

#include "platform/gfx/Records.h"

#include <cstdint>
#include <span>

namespace qm {

class Material;
class PassLight;
class ShaderEntry;

// The constant and fixed-function set-up of one element material, shared by every element
// that draws through the passes: given the element's world matrix, its material and light.
class ElementConstants {
public:
    // Matrices, time, eye position, the material's colours and terrain values and the
    // light's constants (lightIndex >= 0; false when the light is missing or refuses),
    // then the material's binding.
    static bool setShaderConstants(const gfx::Matrix& world, Material* material, ShaderEntry* vertex,
                                   ShaderEntry* pixel, int32_t lightIndex, PassLight* light, int32_t subPass);
    // World, view and projection; with flag 0 the lights as device lights (at most 8), with
    // flag 1 or without lights a default light and device material; then the material's
    // blend, alpha test and fog.
    static bool setupTransformAndLights(const gfx::Matrix& world, Material* material,
                                        std::span<PassLight* const> lights, int32_t flag);
    static gfx::Matrix inverse(const gfx::Matrix& m);
    static float determinant3(const gfx::Matrix& m);
};

} // namespace qm
