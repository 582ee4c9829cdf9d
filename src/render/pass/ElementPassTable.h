#pragma once

#include <cstdint>

namespace qm {

class PassElement;

// Which pass draws a material of a model element, by its kind, the detail level, the water
// setting, a secondary render (the water reflection) and the model's debug display.
class ElementPassTable {
public:
    enum class Pass {
        None, Debug, FailedMaterial, Ambient, Lit, Water, WaterNormal, FixedDiffuse, FixedLightmap,
        FixedLightmapLit, FixedDiffuseLit, FixedWater,
    };

    static Pass choose(int32_t kind, int32_t details, int32_t water, bool secondary, bool debug);
    // Runs the pass; -2 when none runs.
    static int32_t run(Pass pass, PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t lightPass,
                       int32_t subPass);
};

} // namespace qm
