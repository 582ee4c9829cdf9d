#pragma once

#include "render/material/MaterialDesc.h"
#include "render/texture/TextureHandle.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm {

class ShaderEntry;
namespace gfx { struct Material; }

// Six colours of three floats: one colour group of the scene's light set.
struct MaterialColorSet {
    std::array<std::array<float, 3>, 6> colour{};
};

// How one model element or particle layer is drawn: its kind, textures, colours, opacity and
// blending, and the key digits the element passes build the uber-shader key from. Owned by
// its element or layer; main thread only.
class Material {
public:
    static constexpr int32_t kSlots = 10;
    enum Slot : int32_t {
        Diffuse, Lightmap, Environment, Terrain, Specular, NormalMap, HeightMap, TerainSpecular,
        TerainNormalMap, TerainHeightMap,
    };
    enum Color : int32_t { Ambient, DiffuseColor, SpecularColor, EnvironmentColor, MainColor, GlobalColor };

    // Flag bits.
    static constexpr uint32_t kSpecularColor = 1u << 0;
    static constexpr uint32_t kLightmapUsed = 1u << 1;
    static constexpr uint32_t kEnvMapped = 1u << 2;
    static constexpr uint32_t kTakesLights = 1u << 3;
    static constexpr uint32_t kMirrored = 1u << 4;
    static constexpr uint32_t kNormalMapAllowed = 1u << 5;
    static constexpr uint32_t kHeightMapAllowed = 1u << 6;
    static constexpr uint32_t kWater = 1u << 7;
    static constexpr uint32_t kOpaque = 1u << 8;
    static constexpr uint32_t kVisible = 1u << 9;
    static constexpr uint32_t kAllocateNow = 1u << 10;

    // Digit values.
    static constexpr int32_t AMBIENT_NO = 0, AMBIENT_BASE = 1, AMBIENT_TILE = 2, AMBIENT_LM = 3;
    static constexpr int32_t SPECULAR_NO = 0, SPECULAR_CONST = 1, SPECULAR_MAP = 2;

    Material() { reset(); }
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    void reset();
    void init(const MaterialDesc& desc);
    void setOpacity(float value);
    bool allocate();
    bool releaseTextures(bool force);
    // Group `colorGroup` of the sets; a group the light set does not have leaves the colours.
    void setColors(std::span<const MaterialColorSet> colourSets);
    // Textures to the pixel entry's samplers (none: fixed pipeline), blend, alpha test, fog.
    void bind(ShaderEntry* pixelEntry);
    // -1 for another pass kind; base + pass count while passes remain at `level`, 0 when the
    // level is the one after the last pass, else -2.
    int32_t nextPassLevel(int32_t base, int32_t passKind, int32_t level) const
    {
        if (passKind_ != passKind)
            return -1;
        // In 64 bits: the key of an element far beyond the key's range is the type's lowest.
        const int64_t r = int64_t(level) - int64_t(base);
        if (passCount_ > r)
            return int32_t(int64_t(base) + passCount_);
        return passCount_ == r ? 0 : -2;
    }
    void fail();
    bool sameState(Material& other);
    void fixedFunctionMaterial(gfx::Material& out) const;

    const MaterialDesc& desc() const { return desc_; }
    int32_t kind() const { return kind_; }
    // The description's word at offset 56 (the element passes' side mode).
    int32_t storedSideMode() const { return sideMode_; }
    bool allocated() const { return allocated_ != 0; }
    uint32_t flags() const { return flags_; }
    void setFlag(uint32_t bit, bool on) { flags_ = on ? flags_ | bit : flags_ & ~bit; }
    float opacity() const { return opacity_; }
    // The alpha of the ambient colour: the opacity the passes test.
    float opacityCopy() const { return colors_[Ambient][3]; }
    int32_t passCount() const { return passCount_; }
    int32_t blendMode() const { return blendMode_; }
    void setBlendMode(int32_t mode) { blendMode_ = mode; }
    int32_t alphaTest() const { return alphaTest_; }
    int32_t depthFunction() const { return depthFunction_; }
    void setDepthFunction(int32_t function) { depthFunction_ = function; }
    int32_t passKind() const { return passKind_; }
    void setPassKind(int32_t kind) { passKind_ = kind; }
    std::array<float, 4>& color(int32_t which) { return colors_[size_t(which)]; }
    const std::array<float, 4>& color(int32_t which) const { return colors_[size_t(which)]; }
    const std::array<float, 3>& terrainValues() const { return terrain_; }
    uint8_t textureVariant() const { return textureVariant_; }
    void setTextureVariant(uint8_t variant) { textureVariant_ = variant; }
    const std::array<float, 3>& waveA() const { return waveA_; }
    const std::array<float, 3>& waveB() const { return waveB_; }
    TextureHandle& slot(int32_t i) { return slots_[size_t(i)]; }
    const TextureHandle& slot(int32_t i) const { return slots_[size_t(i)]; }
    int32_t textureClass(int32_t i) const { return textureClass_[size_t(i)]; }
    float fogFactor() const { return fogFactor_; }
    void setFogFactor(float factor) { fogFactor_ = factor; }
    int32_t ambient() const { return ambient_; }
    int32_t specular() const { return specular_; }
    int32_t terrain() const { return terrainDigit_; }
    int32_t normalMap() const { return normalMap_; }
    int32_t envMap() const { return envMap_; }
    void setEnvMap(int32_t digit) { envMap_ = digit; }
    // The BONES digit: the description's bone count, 0..4.
    int32_t bones() const;
    // The PARALLAX digit: the height map has a texture.
    int32_t parallax() const { return slots_[HeightMap].currentHandler() ? 1 : 0; }
    // True the first time a pass had to change the material's shader key, so that the
    // change is logged once per material.
    bool firstKeyChange() { return !keyChangeLogged_ && (keyChangeLogged_ = true); }
    // Clamps the ambient colour to at most 1.0 and packs it with its alpha as 0xAARRGGBB.
    uint32_t clampedAmbient();

private:
    bool allocateSlot(int32_t slot, int32_t source, int32_t quality, const char* suffix, bool loud, bool copyFlag);
    void releaseSlot(int32_t slot);
    void bindTextures(ShaderEntry& pixelEntry);
    void bindFog();

    // Copies the description's kind and side mode next to the flags; after every change
    // of the description.
    void noteDesc()
    {
        kind_ = desc_.kind;
        sideMode_ = desc_.stored56;
    }

    // What every draw reads comes first: flags, the description's kind and side mode, the
    // colours, the first texture handle. The description, large with its handles, follows.
    uint32_t flags_ = 0;
    int32_t passKind_ = 2;
    int32_t passCount_ = 0;
    int32_t kind_ = 0;
    int32_t sideMode_ = 0;
    int32_t blendMode_ = 0;
    int32_t alphaTest_ = 0;
    int32_t depthFunction_ = 6;
    float opacity_ = 1.0f;
    float fogFactor_ = 1.0f;
    uint8_t allocated_ = 0;
    std::array<std::array<float, 4>, 6> colors_{};
    std::array<int32_t, kSlots> textureClass_{};
    std::array<TextureHandle, kSlots> slots_;
    MaterialDesc desc_;
    std::array<float, 3> terrain_{};
    uint8_t textureVariant_ = 0;
    std::array<float, 3> waveA_{};
    std::array<float, 3> waveB_{};
    int32_t ambient_ = 0;
    int32_t specular_ = 0;
    int32_t terrainDigit_ = 0;
    int32_t normalMap_ = 0;
    int32_t envMap_ = 0;
    bool failLogged_ = false;
    bool keyChangeLogged_ = false;
};

} // namespace qm
