#pragma once

#include "render/shader/MultyShaderDynamic20.h"

namespace qm {

class Material;

// Keys the element passes can build for some materials but the material shader was never
// compiled for (the key test rejects them). The digit the test forbids is cleared for the
// draw, and the change is logged once per material, so that these materials still draw.
class DynamicKeyFit {
public:
    // True when a digit was cleared.
    static bool fit(MultyShaderDynamic20::Setup& key, Material& material);
    // Selects the fitted key and restores the digits the caller wrote; false (and the
    // material failed) when a variant is missing.
    static bool select(MultyShaderDynamic20& shader, Material& material);
};

} // namespace qm
