/*
 * Turns a stored MaterialDesc into what a draw needs: key digits, textures, colours, blending and
 * alpha test. init copies the description and derives what needs no texture; allocate then fills
 * the slots and settles the digits that depend on them; bind hands the result to the pixel entry's
 * samplers and to the draw state shared by the materials. init has to come before allocate, which
 * reads the flags and the environment digit set there and lowers that digit when no mask is
 * available. fail can replace the whole look with a red fallback kind at a later point.
 */
#include "render/material/Material.h"

#include "core/log/Log.h"
#include "core/math/SaturatingCast.h"
#include "platform/gfx/Records.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/MaterialKindTable.h"
#include "render/material/TextureBinding.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/ShaderVariablesMapper.h"
#include "render/texture/DXTextureHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace qm {

namespace {

constexpr float kSpecularThreshold = 0.0001f;
constexpr float kDegrees = 0.017453292f;
constexpr int32_t kPointFilterClass = 13;

// The sampler variable of each slot.
constexpr int32_t kSlotSamplers[Material::kSlots] = {
    shadervar::DiffuseMap, shadervar::LightMap, shadervar::CubeMap, shadervar::TerrainMap,
    shadervar::SpecularMap, shadervar::NormalMap, shadervar::HeightMap, shadervar::TerrainSpecularMap,
    shadervar::TerrainNormalMap, shadervar::TerrainHeightMap,
};

// Alpha is left out because init sets it to 1, which would make every material count as specular.
bool anySpecular(const std::array<float, 4>& c)
{
    return c[0] >= kSpecularThreshold || c[1] >= kSpecularThreshold || c[2] >= kSpecularThreshold;
}

uint32_t channel(float v)
{
    return unitByte(v);
}

} // namespace

Material::~Material()
{
    releaseTextures(false);
}

// The slots are not released here, though allocated_ drops to 0. allocateSlot refuses a slot that
// still has a handler, so textures have to be released before a used material is set up again.
void Material::reset()
{
    desc_.reset();
    noteDesc();
    allocated_ = 0;
    flags_ = kOpaque | kVisible;
    opacity_ = 1.0f;
    passCount_ = 0;
    blendMode_ = 0;
    alphaTest_ = 0;
    depthFunction_ = 6;
    passKind_ = 2;
    for (auto& c : colors_)
        c = {1.0f, 1.0f, 1.0f, 1.0f};
    terrain_ = {1.0f, 1.0f, 1.0f};
    textureVariant_ = 0;
}

void Material::init(const MaterialDesc& desc)
{
    reset();
    allocated_ = 0;
    failLogged_ = keyChangeLogged_ = false;
    desc_ = desc; // the handles come over as descriptions, without handlers
    noteDesc();

    const MaterialEnvironment& env = MaterialEnvironment::current();
    const VideoSettings& row = env.settings();
    const bool pointFiltered = row.res_width == 1280 && row.res_height == 1024;
    for (int32_t i = 0; i < kSlots; ++i) {
        textureClass_[size_t(i)] = i;
        // The first four slots stand in the same order as the description's handles, so one index
        // serves both. The later slots have no handle of their own and keep their own number as
        // class.
        if (i < MaterialDesc::kHandles && pointFiltered && desc_.handles[size_t(i)].fileName()[0] == '@')
            textureClass_[size_t(i)] = kPointFilterClass;
    }

    // Tilings of 4 and 8 give {1, 0.25, 0.125}.
    terrain_ = {desc_.tilingA * 0.25f, 1.0f / desc_.tilingA, 1.0f / desc_.tilingB};

    colors_[Ambient] = {0.01f, 0.01f, 0.01f, 1.0f};
    colors_[DiffuseColor] = colors_[MainColor] = colors_[GlobalColor] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Stored factors are halves: the default 0.5 doubles to a neutral 1.0.
    colors_[SpecularColor] = {desc_.specularFactor[0] * 2, desc_.specularFactor[1] * 2, desc_.specularFactor[2] * 2, 1};
    colors_[EnvironmentColor] = {desc_.envFactor[0] * 2, desc_.envFactor[1] * 2, desc_.envFactor[2] * 2, 1};
    setFlag(kSpecularColor, anySpecular(colors_[SpecularColor]));
    setFlag(kLightmapUsed, desc_.handles[MaterialDesc::Lightmap].used());
    setFlag(kNormalMapAllowed | kHeightMapAllowed, true);

    passKind_ = 2;
    // A blended description takes one pass more, and setOpacity below may add another to this
    // count.
    passCount_ = desc_.extraPasses + (desc_.blended ? 1 : 0);

    alphaTest_ = 0;
    // The stored codes trade places: 1 becomes 2 and 2 becomes 1. The tests for 2 in setOpacity
    // mean this converted value, not the stored one.
    if (env.alphaGreaterEqual)
        alphaTest_ = desc_.alphaTest == 1 ? 2 : desc_.alphaTest == 2 ? 1 : 0;
    blendMode_ = 0;
    depthFunction_ = 6;
    fogFactor_ = 1.0f;

    envMap_ = MaterialKindTable::envMap(desc_.kind);
    setFlag(kEnvMapped, envMap_ != 0);

    const float a = desc_.waveAAngle * kDegrees;
    const float b = desc_.waveBAngle * kDegrees;
    waveA_ = {std::sin(a) * desc_.waveAStrength * 0.7f, std::cos(a) * desc_.waveAStrength * 0.7f, 0.5f};
    waveB_ = {std::sin(b) * desc_.waveBStrength, std::cos(b) * desc_.waveBStrength, 1.0f};
    // Only waveB_ is brought to unit length. An angle of 90 degrees with strength 1 gives about
    // {1, 0, 1}, length 1.414, and so {0.707, 0, 0.707}.
    const float length = std::sqrt(waveB_[0] * waveB_[0] + waveB_[1] * waveB_[1] + waveB_[2] * waveB_[2]);
    if (length > 0.0f)
        for (float& v : waveB_)
            v /= length;

    // Has to follow the start values of alphaTest_, blendMode_ and passCount_, since it reads the
    // first two and adds to the third.
    setOpacity(desc_.opacity);

    // At detail level 1 a lightmapped material loses its height map, and without an environment
    // digit its specular and normal maps too. Clearing the flags is enough, as allocate tests them
    // before it loads those maps.
    if (row.details == 1 && desc_.handles[MaterialDesc::Lightmap].used()) {
        if (envMap_ == 0) {
            setFlag(kSpecularColor | kNormalMapAllowed, false);
            specular_ = 0;
            normalMap_ = 0;
        }
        setFlag(kLightmapUsed | kHeightMapAllowed, false);
    }

    // Kinds come from files: one the table does not know is drawn as the failed material.
    if (!MaterialKindTable::valid(desc_.kind))
        fail();
}

// Zero hides the material but leaves opacity_ and the blend choice as they were. Other values pick
// the blend mode and pass kind from specialBlending. For a fresh material without blending or
// special blending, 0.5 gives blend mode 2 and pass kind 1, which raises alphaTest_ to 2 and
// passCount_ from 0 to 1.
void Material::setOpacity(float value)
{
    flags_ |= kOpaque;
    if (value == 0.0f) {
        flags_ &= ~(kOpaque | kVisible);
    } else {
        opacity_ = value;
        if (desc_.specialBlending == 2) {
            blendMode_ = 5;
            passKind_ = 1;
        } else if (desc_.specialBlending == 1) {
            blendMode_ = 7;
            passKind_ = 1;
        } else if (desc_.specialBlending == 0) {
            const bool transparent = value < 1.0f || MaterialKindTable::water(desc_.kind) ||
                                     (!desc_.blended && desc_.forceAlpha);
            if (transparent) {
                blendMode_ = 2;
                passKind_ = 1;
            } else {
                blendMode_ = 0;
                passKind_ = alphaTest_ == 2 ? 1 : 2;
            }
            // Overrides the choice above, so a blended description ends in mode 3 whether or not
            // its opacity is below 1.
            if (desc_.blended) {
                blendMode_ = 3;
                passKind_ = alphaTest_ == 2 ? 1 : 2;
            }
        }
    }
    // Comes after the pass kind is chosen: a blended description with alpha test 0 gets kind 2
    // above, but would get kind 1 if the test were raised first.
    if (blendMode_ >= 2)
        alphaTest_ = 2;
    // The ambient alpha carries the opacity, so clampedAmbient packs it and sameState tells
    // materials of different opacity apart.
    colors_[Ambient][3] = opacity_;
    if (passKind_ == 1 && alphaTest_ == 2)
        ++passCount_;
}

int32_t Material::bones() const
{
    return std::clamp(desc_.boneCount, 0, 4);
}

// Fills the slots from the four handles of the description, adding a suffix to the file name for
// derived maps. Failure does not undo the slots that did load: they keep their textures while
// allocated_ stays 0, so releaseTextures has to come before another attempt.
bool Material::allocate()
{
    if (allocated_) {
        Log::error("Material already allocated");
        return false;
    }
    const MaterialEnvironment& env = MaterialEnvironment::current();
    const VideoSettings& row = env.settings();
    const int32_t q = row.res_width >= 800 && row.quality != 0 ? row.quality : 0;
    const int32_t n = row.nmap == 1 || row.nmap == 2 ? row.nmap : 0;

    const uint32_t f = MaterialKindTable::flags(desc_.kind, row.details);
    setFlag(kTakesLights, f & MaterialKindTable::kTakesLights);
    setFlag(kWater, MaterialKindTable::water(desc_.kind));
    terrainDigit_ = (f & MaterialKindTable::kTerrain) ? 1 : 0;
    normalMap_ = specular_ = ambient_ = 0;

    bool ok = allocateSlot(Diffuse, MaterialDesc::Diffuse, q, "", true, false);
    // The call stands to the left of "&& ok" so that it runs even after an earlier failure; the
    // other way round, one missing texture would keep the next from loading.
    ok = allocateSlot(Lightmap, MaterialDesc::Lightmap, q, "", true, false) && ok;

    if (f & MaterialKindTable::kTiledAmbient)
        ambient_ = AMBIENT_TILE;
    else
        ambient_ = desc_.handles[MaterialDesc::Lightmap].used() ? AMBIENT_LM : AMBIENT_BASE;

    const bool specular = (flags_ & kSpecularColor) && (f & MaterialKindTable::kSpecularMap);
    const bool mask = (flags_ & kEnvMapped) && (f & MaterialKindTable::kEnvironmentMask);
    // The specular map and the environment mask share one "-s" texture, so either need loads it.
    if (specular || mask) {
        if (allocateSlot(Specular, MaterialDesc::Diffuse, q, "-s", true, true)) {
            if (f & MaterialKindTable::kTerrain)
                ok = allocateSlot(TerainSpecular, MaterialDesc::Terrain, q, "-s", true, false) && ok;
        } else {
            ok = false;
        }
        // An empty diffuse handle makes allocateSlot succeed with an unused slot; the constant
        // specular colour is used then.
        if (specular)
            specular_ = slots_[Specular].used() ? SPECULAR_MAP : SPECULAR_CONST;
    }
    // Digits 2 and 4 depend on the mask in the specular slot; without it they step down to 1 and
    // 3.
    if (!(mask && slots_[Specular].used())) {
        if (envMap_ == 2)
            envMap_ = 1;
        else if (envMap_ == 4)
            envMap_ = 3;
    }

    if (row.details != 0) {
        ok = allocateSlot(Terrain, MaterialDesc::Terrain, q, "", true, false) && ok;
        if (f & MaterialKindTable::kEnvironment)
            ok = allocateSlot(Environment, MaterialDesc::Environment, q, "", true, false) && ok;
        if ((flags_ & kNormalMapAllowed) && (f & MaterialKindTable::kNormalMap)) {
            bool normal = allocateSlot(NormalMap, MaterialDesc::Diffuse, n, "-n2", true, false);
            // One digit covers both normal maps, so a terrain kind keeps the two together or
            // neither.
            if (normal && (f & MaterialKindTable::kTerrain)) {
                normal = allocateSlot(TerainNormalMap, MaterialDesc::Terrain, n, "-n2", true, false);
                if (!normal)
                    releaseSlot(NormalMap);
            }
            if (normal) {
                normalMap_ = 1;
            } else {
                // Missing normal maps do not touch ok: the material still counts as allocated and
                // is drawn with digit 0.
                Log::error("Expected compressed normal map for diffuse texture [%s]. Material nmap disabled",
                           desc_.handles[MaterialDesc::Diffuse].fileName());
                // A failed slot still counts as in use, so both are cleared and not just released.
                releaseSlot(NormalMap);
                releaseSlot(TerainNormalMap);
            }
        } else {
            normalMap_ = 0;
        }
        if (normalMap_ == 1 && (flags_ & kHeightMapAllowed) && (f & MaterialKindTable::kHeightMap)) {
            // Height maps are optional: a miss is neither logged by allocateSlot nor counted in
            // ok. If the terrain one fails, the first is dropped too, because parallax() looks at
            // HeightMap alone.
            if (allocateSlot(HeightMap, MaterialDesc::Diffuse, n, "-b", false, false) &&
                (f & MaterialKindTable::kTerrain) &&
                !allocateSlot(TerainHeightMap, MaterialDesc::Terrain, n, "-b", false, false))
                releaseSlot(HeightMap);
        }
    }
    allocated_ = ok ? 1 : 0;
    return ok;
}

// Copies the source handle into the slot, extends its file name and allocates the texture under
// the new name: "wall" with "-n2" asks for "wall-n2". Returns true for an empty source, so callers
// that need a texture must look at the slot as well. `loud` decides whether a failed load is
// logged, but a slot that is already filled is reported in either case.
bool Material::allocateSlot(int32_t slot, int32_t source, int32_t quality, const char* suffix, bool loud,
                            bool copyFlag)
{
    TextureHandle& handle = slots_[size_t(slot)];
    // Checked before the copy, which would otherwise drop the reference the slot holds.
    if (handle.handler()) {
        Log::error("Material %s texture [%s] already allocated. Can't allocate twice", MaterialDesc::slotName(slot),
                   handle.name());
        return false;
    }
    handle = desc_.handles[size_t(source)];
    if (!handle.used())
        return true; // an empty source is nothing to allocate
    char fileName[TextureHandle::kNameSize];
    // snprintf cuts a name that does not fit kNameSize and still ends it with a zero.
    std::snprintf(fileName, sizeof fileName, "%s%s", handle.fileName(), suffix);
    handle.setFileName(fileName);

    uint32_t flags = 0;
    if (desc_.kind == 59)
        flags = TextureHandle::kUncompressed | TextureHandle::kNoMipFilter;
    else if (desc_.kind == 58)
        flags = TextureHandle::kNoMipFilter |
                (MaterialEnvironment::current().settings().sprite >= 2 ? TextureHandle::kUncompressed : 0);
    if (!handle.allocate(quality, textureVariant_, flags, !loud)) {
        if (loud)
            Log::error("Can't allocate %s texture [%s].", MaterialDesc::slotName(slot), handle.name());
        return false; // the slot stays in use without a texture
    }
    if ((flags_ & kAllocateNow) && handle.handler())
        handle.handler()->allocate();
    if (copyFlag && handle.handler()) {
        // The handle keeps its names; only its flag byte takes the texture's alpha bit.
        const uint8_t flag = uint8_t((handle.handler()->stateFlags() >> 1) & 1);
        // Both names are copied out before init rewrites the handle. init is given only the name,
        // so the suffixed file name is put back afterwards.
        const std::string name = handle.name();
        const std::string base = handle.fileName();
        handle.init(name.c_str(), handle.type(), handle.addressU(), handle.addressV(), flag);
        handle.setFileName(base.c_str());
    }
    return true;
}

// Unlike releaseTextures, this also clears the handle, so the slot no longer names a texture.
void Material::releaseSlot(int32_t slot)
{
    slots_[size_t(slot)].release(false);
    slots_[size_t(slot)].clear();
}

bool Material::releaseTextures(bool force)
{
    for (TextureHandle& h : slots_)
        h.release(force);
    allocated_ = 0;
    return true;
}

void Material::setColors(std::span<const MaterialColorSet> colourSets)
{
    if (desc_.colorGroup < 0 || size_t(desc_.colorGroup) >= colourSets.size())
        return;
    const auto& c = colourSets[size_t(desc_.colorGroup)].colour;
    auto set = [this](int32_t which, const std::array<float, 3>& from, const std::array<float, 3>& factor) {
        // The product is doubled: a set value of 0.5 with factor 1 gives 1.0, and with factor 0.5
        // gives 0.5. Alpha is not written, so the opacity kept in the ambient colour survives.
        for (int k = 0; k < 3; ++k)
            colors_[size_t(which)][size_t(k)] = from[size_t(k)] * factor[size_t(k)] * 2.0f;
    };
    // The groups are not stored in the order of the Color enum: index 0 is GlobalColor and index 1
    // MainColor.
    const std::array<float, 3> one{1.0f, 1.0f, 1.0f};
    set(Ambient, c[2], one);
    set(DiffuseColor, c[3], one);
    set(SpecularColor, c[4], desc_.specularFactor);
    // allocate reads this flag to decide on the specular map, so a colour that turns it on later
    // does not load one by itself.
    setFlag(kSpecularColor, anySpecular(colors_[SpecularColor]));
    set(EnvironmentColor, c[5], desc_.envFactor);
    set(MainColor, c[1], one);
    set(GlobalColor, c[0], one);
}

void Material::bind(ShaderEntry* pixelEntry)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    if (pixelEntry)
        bindTextures(*pixelEntry);
    if (!env.shaders)
        return;
    ShaderDrawState& state = env.shaders->drawState();
    // The applied mark is cleared only when the value differs, so consecutive materials with the
    // same mode do not ask for it to be set again.
    if (state.alphaTest != alphaTest_) {
        state.alphaTest = alphaTest_;
        state.alphaTestApplied = false;
    }
    if (state.blendMode != blendMode_) {
        state.blendMode = blendMode_;
        state.blendApplied = false;
    }
    bindFog();
}

void Material::bindTextures(ShaderEntry& pixelEntry)
{
    // kSlotSamplers has to stay in the order of Slot, since one index picks the sampler, the
    // handle and the texture class. Samplers the entry does not have are skipped.
    for (int32_t i = 0; i < kSlots; ++i)
        if (const VertexData* sampler = pixelEntry.binder(kSlotSamplers[i]))
            TextureBinding::bindStages(slots_[size_t(i)], sampler->registers(), textureClass_[size_t(i)], false);
    if (VertexData* gloss = pixelEntry.binder(shadervar::LightGloss))
        gloss->set4(desc_.gloss, 0.0f, 0.0f, 0.0f);
}

// Uses env.shaders without a test; bind returns before this call when there is none.
void Material::bindFog()
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    ShaderDrawState& state = env.shaders->drawState();
    if (desc_.colorGroup == 1) {
        if (state.fogMode != 0 || state.fogStart != 0.0f || state.fogEnd != 0.0f)
            state.fogMode = 0;
        return;
    }
    float colour[3] = {0.0f, 0.0f, 0.0f};
    // Blend modes 4, 7 and 8 keep a black fog colour. For the others scene values 9 to 11 are
    // scaled, so 0.6 with a fog factor of 0.5 gives 0.3.
    if (blendMode_ != 4 && blendMode_ != 7 && blendMode_ != 8)
        for (int k = 0; k < 3; ++k)
            colour[k] = env.sceneValue(9 + k) * fogFactor_;
    if (std::memcmp(colour, state.fogColor, sizeof colour) != 0)
        std::memcpy(state.fogColor, colour, sizeof colour);
    const float start = env.sceneValue(7);
    const float end = env.sceneValue(8);
    if (state.fogMode != 1 || state.fogStart != start || state.fogEnd != end) {
        state.fogMode = 1;
        state.fogStart = start;
        state.fogEnd = end;
    }
}

// Overwrites the kind and opacity in the description itself, so only a new init brings the
// material back. The log line is written first, while the old kind and digits are still there.
// Loaded textures stay in their slots until they are released.
void Material::fail()
{
    // A material that fails again (no shader package: even the failed pass misses its
    // variant) is not logged every frame; each error flushes the log file.
    if (!failLogged_)
        Log::error("Failed material [%i]: [AMBIENT=%i][ENVMAP=%i][SPEC=%i][TERRAIN=%i][NMAP=%i]", desc_.kind, ambient_,
               envMap_, specular_, terrainDigit_, normalMap_);
    failLogged_ = true;
    passCount_ = 0;
    blendMode_ = 0;
    alphaTest_ = 0;
    depthFunction_ = 6;
    for (auto& c : colors_)
        c = {1.0f, 0.0f, 0.0f, 0.0f};
    desc_.opacity = 0.0f;
    opacity_ = 0.0f;
    ambient_ = AMBIENT_BASE;
    envMap_ = specular_ = terrainDigit_ = normalMap_ = 0;
    fogFactor_ = 1.0f;
    flags_ &= ~(kSpecularColor | kLightmapUsed | kEnvMapped | kTakesLights | kWater);
    desc_.kind = MaterialKindTable::kFailedKind;
    noteDesc();
}

uint32_t Material::clampedAmbient()
{
    auto& a = colors_[Ambient];
    // The clamp is written back, so sameState can change both materials it compares. setColors can
    // exceed the limit: a set value of 0.8 becomes 1.6.
    for (float& v : a)
        v = std::min(v, 1.0f);
    return channel(a[3]) << 24 | packColorRGB(a[0], a[1], a[2]);
}

// Compares packed ambient colours, so differences lost in the rounding to bytes count as equal.
// The other colours, the key digits and the fog factor are not looked at.
bool Material::sameState(Material& other)
{
    if (alphaTest_ != other.alphaTest_ || blendMode_ != other.blendMode_ || depthFunction_ != other.depthFunction_)
        return false;
    if (clampedAmbient() != other.clampedAmbient())
        return false;
    for (int32_t i = 0; i < kSlots; ++i)
        if (slots_[size_t(i)].currentHandler() != other.slots_[size_t(i)].currentHandler())
            return false;
    return true;
}

void Material::fixedFunctionMaterial(gfx::Material& out) const
{
    out = gfx::Material{};
    out.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    const auto& d = colors_[DiffuseColor];
    // Halving takes back the doubling done in init and setColors, so a full 1.0 goes out as 0.5.
    out.diffuse = {d[0] * 0.5f, d[1] * 0.5f, d[2] * 0.5f, d[3] * 0.5f};
}

} // namespace qm
