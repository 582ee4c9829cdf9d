/*
 * Adds lMode to the vertex name and to the vertex enumeration, while the inherited slot formula
 * stays as it is.
 */
#include "render/shader/MultyShaderWaterNorm20.h"

#include "render/shader/ShaderKeyDigits.h"

namespace qm {

std::string MultyShaderWaterNorm20::vertexVariantName() const
{
    VariantName name("vs-waternorm20");
    name.digit(KeyDigit::Water, key_.water).digit(KeyDigit::Bones, key_.bones);
    name.digit(KeyDigit::Ambient, key_.ambient).digit(KeyDigit::Light, key_.light);
    name.digit(KeyDigit::Specular, key_.specular).digit(KeyDigit::LMode, key_.lMode);
    return name.text();
}

std::vector<MultyShader::Digit> MultyShaderWaterNorm20::vertexDigits()
{
    // These radices give 1620 keys for 540 slots. As lMode only rises while specular and water
    // stand still, the entry left in each slot is the one with lMode 2.
    return {{&key_.ambient, 6}, {&key_.bones, 5}, {&key_.light, 3}, {&key_.lMode, 3}, {&key_.specular, 2},
            {&key_.water, 3}};
}

} // namespace qm
