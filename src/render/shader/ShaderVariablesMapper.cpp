#include "render/shader/ShaderVariablesMapper.h"

#include "core/log/Log.h"

namespace qm {

namespace {

constexpr const char* kNames[ShaderVariablesMapper::kCount] = {
    "sDiffuseMap", "sLightMap", "sNormalMap", "sHeightMap", "sCubeMap", "sSpecularMap", "sTerrainMap",
    "sTerrainNormalMap", "sTerrainHeightMap", "sTerrainSpecularMap", "sLightMaskMap", "sLightAttenuationMap",
    "sLightCubeMap", "sNormalizationCube", "vColorAmbient", "vColorDiffuse", "vColorSpecular",
    "vColorEnvironment", "vColorLightDiffuse", "vColorLightSpecular", "vColorMain", "vColorGlobal",
    "vLightDirection", "vObjectSpaceLightPos", "vLightGloss", "vInvLightRadius", "mLightTransform", "vLightV1",
    "vLightV2", "mBones", "fTime", "mParticleData", "mWorld", "mWorldView", "mViewProjection", "mViewInverse",
    "mWorldViewProjection", "vObjectSpaceEyePos", "vFalloff", "vLinearFog", "vTT0", "vTT1", "vTT2", "vTT3",
    "mShadow", "HDR_PixelWeight1", "HDR_PixelWeight2", "HDR_BlurOffset", "HDR_Kd", "HDR_ExposureLevel",
    "vParticleOffset", "vParticleAxis1", "vParticleAxis2", "mEnvTransform", "invEnvRadius",
};

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

ShaderVariablesMapper::ShaderVariablesMapper()
{
    for (int32_t i = 0; i < kCount; ++i) {
        if (!kNames[i] || !*kNames[i])
            Log::systemInfo(" Shader Variables Mapper: found unmapped variable at index %i", i);
        lowered_[size_t(i)] = lowered(kNames[i] ? kNames[i] : "");
    }
}

int32_t ShaderVariablesMapper::find(std::string_view name) const
{
    const std::string wanted = lowered(name);
    for (int32_t i = 0; i < kCount; ++i)
        if (lowered_[size_t(i)] == wanted)
            return i;
    return kNotFound;
}

const char* ShaderVariablesMapper::name(int32_t number)
{
    return number >= 0 && number < kCount ? kNames[number] : "";
}

} // namespace qm
