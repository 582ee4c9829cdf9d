#pragma once

#include "platform/gfx/Records.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace qm {

class Material;
class PassLight;
class ShaderEntry;

// What the element passes use of a model element: the materials of its current level of
// detail, its lights, its constant set-up and its draws. The model element implements it.
class PassElement {
public:
    virtual ~PassElement() = default;

    // The material of the current level of detail; none outside the level's materials.
    virtual Material* material(int32_t index) = 0;
    virtual int32_t lightCount() const = 0;
    // The light of a handle, none when the handle names no light any more.
    virtual PassLight* light(int32_t index) = 0;
    virtual bool setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel,
                                    int32_t lightIndex, int32_t subPass) = 0;
    virtual bool setupTransformAndLights(int32_t materialIndex, int32_t flag) = 0;
    virtual void draw(int32_t materialIndex) = 0;
    virtual void drawLod(int32_t materialIndex) = 0;
    // The model's data is loaded or loadable.
    virtual bool dataReady() const = 0;
    // The level's element pose times the model's pose with its rows scaled, as a 4x4 matrix.
    virtual gfx::Matrix worldMatrix() const = 0;
};

// The fields of a scene shadow record that the shadow passes read.
struct ShadowPassRecord {
    gfx::Vector3 lightDirection;
    gfx::Vector3 lightPosition;
    gfx::Matrix shadowMatrix = gfx::Matrix::identity();
    float offsetX = 0.0f, offsetY = 0.0f, width = 1.0f, height = 1.0f;
    float strengthFactor = 1.0f;
    // The record's light data, when it has one: strength, exponent, base and colour.
    bool hasLightData = false;
    float shadowStrength = 1.0f, shadowExponent = 16.0f, shadowBase = 2.0f;
    float shadowColor[3] = {0.0f, 0.0f, 0.0f};

    // What the receiver's pixel "vTT1" gets: twice the strength, the exponent and one over
    // base to the exponent (0 stays 0). Without light data: strength 1, exponent 16, base 2.
    std::array<float, 4> receiverParameters() const
    {
        const float strength = hasLightData ? shadowStrength : 1.0f;
        const float exponent = hasLightData ? shadowExponent : 16.0f;
        const float base = hasLightData ? shadowBase : 2.0f;
        float p = std::pow(base, exponent);
        if (p != 0.0f)
            p = 1.0f / p;
        return {2.0f * strength * strengthFactor, exponent, p, 0.0f};
    }
};

} // namespace qm
