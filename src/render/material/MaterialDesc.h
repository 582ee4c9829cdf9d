#pragma once

#include "render/texture/TextureHandle.h"

#include <array>
#include <cstdint>

namespace qm {

class DataStream;

// The stored description of a material, as model and particle data embed it: a fixed block
// of 116 bytes followed by four texture handles (diffuse, lightmap, environment, terrain).
struct MaterialDesc {
    static constexpr int32_t kBlockSize = 116;
    static constexpr int32_t kHandles = 4;
    enum HandleSlot : int32_t { Diffuse = 0, Lightmap = 1, Environment = 2, Terrain = 3 };

    int32_t kind = 3;
    int32_t colorGroup = 0;
    uint8_t storedByte = 0;               // offset 8, not interpreted
    // The bytes after each stored byte are not interpreted either, but kept: a description
    // read and written again is the same bytes.
    std::array<uint8_t, 3> padding9{};
    std::array<float, 3> envFactor{0.5f, 0.5f, 0.5f};
    std::array<float, 3> specularFactor{0.5f, 0.5f, 0.5f};
    float gloss = 1.0f;
    int32_t extraPasses = 0;
    uint8_t blended = 0;
    std::array<uint8_t, 3> padding45{};
    float opacity = 1.0f;
    uint8_t forceAlpha = 0;
    std::array<uint8_t, 3> padding53{};
    int32_t stored56 = 1;                 // not interpreted
    int32_t alphaTest = 0;
    int32_t specialBlending = 0;
    float parallaxAmount = 0.0f;
    int32_t boneCount = 0;
    float tilingA = 0.0f;
    float tilingB = 0.0f;
    std::array<uint32_t, 3> stored84{};   // not interpreted
    int32_t stored96 = 1;                 // not interpreted
    float waveAAngle = 0.0f;
    float waveBAngle = 0.0f;
    float waveAStrength = 0.0f;
    float waveBStrength = 0.0f;
    std::array<TextureHandle, kHandles> handles;

    // The defaults; the wave fields and the three words at 84 keep what they held.
    void reset();
    // Bytes written or read, or the first negative stream result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
    // Every used handle must name a texture in the data packages; each missing one is logged.
    bool validateTextures() const;

    // The slot names messages use.
    static const char* slotName(int32_t slot);
};

} // namespace qm
