#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The shader constants the engine fills, by number: a constant's binder lives at its number.
class ShaderVariablesMapper {
public:
    static constexpr int32_t kCount = 55;
    static constexpr int32_t kNotFound = 56;
    // No known name is longer.
    static constexpr size_t kLongestName = 32;

    ShaderVariablesMapper();

    // 0..54 for a known name (compared lower-cased), kNotFound otherwise.
    int32_t find(std::string_view name) const;
    // The name as the shaders spell it ("mWorld").
    static const char* name(int32_t number);

private:
    std::array<std::string, kCount> lowered_;
    // Numbers by name length: those of length n are byLength_[firstOfLength_[n] .. firstOfLength_[n + 1]).
    std::array<uint8_t, kCount> byLength_{};
    std::array<uint8_t, kLongestName + 2> firstOfLength_{};
};

// Variable numbers the drawing code addresses binders by.
namespace shadervar {
enum : int32_t {
    DiffuseMap = 0, LightMap, NormalMap, HeightMap, CubeMap, SpecularMap, TerrainMap, TerrainNormalMap,
    TerrainHeightMap, TerrainSpecularMap, LightMaskMap, LightAttenuationMap, LightCubeMap, NormalizationCube,
    ColorAmbient, ColorDiffuse, ColorSpecular, ColorEnvironment, ColorLightDiffuse, ColorLightSpecular,
    ColorMain, ColorGlobal, LightDirection, ObjectSpaceLightPos, LightGloss, InvLightRadius, LightTransform,
    LightV1, LightV2, Bones, Time, ParticleData, World, WorldView, ViewProjection, ViewInverse,
    WorldViewProjection, ObjectSpaceEyePos, Falloff, LinearFog, TT0, TT1, TT2, TT3, Shadow, HdrPixelWeight1,
    HdrPixelWeight2, HdrBlurOffset, HdrKd, HdrExposureLevel, ParticleOffset, ParticleAxis1, ParticleAxis2,
    EnvTransform, InvEnvRadius,
};
} // namespace shadervar

} // namespace qm
