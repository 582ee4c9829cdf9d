/*
 * Turns the name of a shader constant into its fixed number and back, ignoring the case of ASCII
 * letters. The constructor lower-cases the name table and groups the numbers by name length;
 * find() then searches one group only, folding case as it reads, so a lookup allocates nothing.
 * The lookup tables are filled in the constructor alone, and name() needs no object because it
 * reads the static table.
 */
#include "render/shader/ShaderVariablesMapper.h"

#include "core/log/Log.h"


namespace qm {

namespace {

// The position in this table is the number, so its order must match the shadervar enum: "mWorld"
// stands at 32, as World does.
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

constexpr bool namesFit(size_t limit)
{
    for (const char* name : kNames)
        if (std::string_view(name).size() > limit)
            return false;
    return true;
}

// A longer name would fall into no length group below, and find() could never return it.
static_assert(namesFit(ShaderVariablesMapper::kLongestName), "a variable name is longer than the lookup buffer");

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
    // Numbers grouped by the length of their names, in number order within a length.
    size_t at = 0;
    // For example, no name is shorter than four characters and "vTT0" to "vTT3" have four, so
    // firstOfLength_[4] is 0 and firstOfLength_[5] is 4.
    for (size_t length = 0; length <= kLongestName; ++length) {
        firstOfLength_[length] = uint8_t(at);
        for (int32_t i = 0; i < kCount; ++i)
            if (lowered_[size_t(i)].size() == length)
                byLength_[at++] = uint8_t(i);
    }
    // The closing bound lets find() read the end of the longest group like any other.
    firstOfLength_[kLongestName + 1] = uint8_t(at);
}

// Called for every constant of thousands of shaders at start-up: only names of the same
// length are compared, in place.
int32_t ShaderVariablesMapper::find(std::string_view name) const
{
    // Also keeps the index size() + 1 below inside firstOfLength_.
    if (name.size() > kLongestName)
        return kNotFound;
    for (size_t k = firstOfLength_[name.size()]; k < firstOfLength_[name.size() + 1]; ++k) {
        const std::string& known = lowered_[byLength_[k]];
        size_t c = 0;
        while (c < name.size() && known[c] == (name[c] >= 'A' && name[c] <= 'Z' ? char(name[c] - 'A' + 'a') : name[c]))
            ++c;
        if (c == name.size())
            return byLength_[k];
    }
    // An empty name ends here too, because its group is empty.
    return kNotFound;
}

const char* ShaderVariablesMapper::name(int32_t number)
{
    return number >= 0 && number < kCount ? kNames[number] : "";
}

} // namespace qm
