#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/DrawTypes.h"

namespace qm::gfx {

// The state that shapes the fixed-function program of a draw. Each variant of the program is
// written out for these values, without the lights, stages and branches the draw does not
// use: one program reading them all as uniforms takes a software rasteriser seconds to build. Values a draw cannot reach (lights when lighting is off, stages after the
// first disabled one) are zero, so draws that differ only there share a variant.
struct FixedVertexKey {
    std::int32_t pretransformed = 0;
    std::int32_t hasNormal = 0;
    std::int32_t hasDiffuse = 0;
    std::int32_t hasSpecular = 0;
    std::int32_t lighting = 0;
    std::int32_t colorVertex = 0;
    std::int32_t normalize = 0;
    std::int32_t localViewer = 0;
    std::int32_t specularEnable = 0;
    std::int32_t lightCount = 0;
    std::int32_t fogVertexMode = 0; // 0 when the vertex stage computes no fog
    std::int32_t rangeFog = 0;
    std::array<std::int32_t, 4> materialSource{}; // diffuse, ambient, specular, emissive
    std::array<std::int32_t, 8> texSize{};
    std::array<std::int32_t, 8> lightType{};
    std::array<std::int32_t, 8> texIndex{};
    std::array<std::int32_t, 8> texFlags{};

    auto operator<=>(const FixedVertexKey&) const = default;
};

struct FixedPixelKey {
    using Stages = std::array<std::int32_t, 8>;
    Stages stageTexture{};
    Stages texDivide{}; // projected coordinates: 1 + the component they are divided by, else 0
    Stages colorOp{};
    Stages colorArg0{};
    Stages colorArg1{};
    Stages colorArg2{};
    Stages alphaOp{};
    Stages alphaArg0{};
    Stages alphaArg1{};
    Stages alphaArg2{};
    Stages resultArg{};
    std::int32_t specularAdd = 0;
    std::int32_t alphaFunc = 8; // 8 (always) when the alpha test is off
    std::int32_t fogEnable = 0;
    std::int32_t fogTableMode = 0; // 0 for the vertex stage's fog
    std::int32_t fogUseW = 0;      // table fog measures w (a perspective projection), else z

    auto operator<=>(const FixedPixelKey&) const = default;
};

struct FixedFunctionKey {
    FixedVertexKey vertex;
    FixedPixelKey pixel;

    // `stageTextures`: the stages with a 2D texture bound; `fixedVertex` when no vertex shader
    // feeds the stages.
    static FixedFunctionKey of(const DeviceState& state, const std::vector<VertexElement>& declaration,
                               const std::array<bool, 8>& stageTextures, bool fixedVertex);
};

} // namespace qm::gfx
