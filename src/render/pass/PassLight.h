#pragma once

#include "platform/gfx/Records.h"

#include <cstdint>

namespace qm {

class Material;
class ShaderEntry;

// What the element passes use of a light game object: its flags word and its constants.
// The scene's light implements it.
class PassLight {
public:
    // Flag bits the renderer reads.
    static constexpr uint32_t kAttenuated = 1u << 8;
    static constexpr uint32_t kAttenuationMap = 1u << 9;
    static constexpr uint32_t kLightMask = 1u << 10;
    static constexpr uint32_t kShadowLight = 1u << 11;
    static constexpr uint32_t kPoint = 1u << 15;
    static constexpr uint32_t kNotForElements = 1u << 27;
    static constexpr uint32_t kLightsGroup0 = 1u << 28;
    static constexpr uint32_t kLightsGroup1 = 1u << 29;

    virtual ~PassLight() = default;

    virtual uint32_t lightFlags() const = 0;
    // Colour, object-space position and direction, range and attenuation for one pass.
    virtual bool setShaderConstants(Material& material, const gfx::Matrix& inverseElementPose, ShaderEntry* vertex,
                                    ShaderEntry* pixel, int32_t subPass) = 0;
    // The light as device light `slot` of the fixed pipeline.
    virtual bool applyFixedFunction(int32_t slot) = 0;

    // The attenuation-map variant, for the first sub-pass only.
    bool altShaderVariant(int32_t subPass) const { return subPass == 0 && (lightFlags() & kAttenuationMap); }
    int32_t passCount() const { return (lightFlags() & kShadowLight) ? 3 : 1; }
    // Group 0 and 1 take the lights that name them, group 2 every light, other groups none.
    bool appliesTo(int32_t colorGroup) const
    {
        const uint32_t f = lightFlags();
        if (f & kNotForElements)
            return false;
        return (colorGroup == 0 && (f & kLightsGroup0)) || (colorGroup == 1 && (f & kLightsGroup1)) ||
               colorGroup == 2;
    }
};

} // namespace qm
