/*
 * Holds the capability record of a device and the bit values for testing its mask fields. Each
 * constants namespace serves particular fields of Caps, so a test ANDs a constant with the
 * matching mask: filtercaps with the two filter masks, cmpcaps with the alpha and depth comparison
 * masks. The version functions pack a shader model into one token and take it apart again.
 */
#pragma once

#include <cstdint>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

constexpr std::uint32_t vertexShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    // The high half marks the shader kind and the low half holds the model, major above minor:
    // version 2.0 gives 0xFFFE0200. Neither argument is masked, so both must stay below 256 or
    // they spill into the neighbouring bits.
    return 0xFFFE0000u | major << 8 | minor;
}

constexpr std::uint32_t pixelShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}

// Works for vertex and pixel tokens alike, because the mask drops the high half that tells them
// apart: 0xFFFF0300 gives 3.
constexpr std::uint32_t shaderMajor(std::uint32_t version) { return version >> 8 & 0xFF; }
constexpr std::uint32_t shaderMinor(std::uint32_t version) { return version & 0xFF; }

namespace devcaps {
constexpr std::uint32_t HwTransformAndLight = 0x10000;
constexpr std::uint32_t PureDevice = 0x100000;
} // namespace devcaps

namespace filtercaps {
constexpr std::uint32_t MinPoint = 0x100;
constexpr std::uint32_t MinLinear = 0x200;
constexpr std::uint32_t MinAnisotropic = 0x400;
constexpr std::uint32_t MipPoint = 0x10000;
constexpr std::uint32_t MipLinear = 0x20000;
constexpr std::uint32_t MagPoint = 0x1000000;
constexpr std::uint32_t MagLinear = 0x2000000;
constexpr std::uint32_t MagAnisotropic = 0x4000000;
} // namespace filtercaps

namespace texturecaps {
constexpr std::uint32_t Pow2 = 0x2;
constexpr std::uint32_t SquareOnly = 0x20;
constexpr std::uint32_t NonPow2Conditional = 0x100;
constexpr std::uint32_t CubeMapPow2 = 0x20000;
} // namespace texturecaps

namespace addresscaps {
constexpr std::uint32_t Wrap = 0x1;
constexpr std::uint32_t Mirror = 0x2;
constexpr std::uint32_t Clamp = 0x4;
constexpr std::uint32_t Border = 0x8;
constexpr std::uint32_t IndependentUV = 0x10;
constexpr std::uint32_t MirrorOnce = 0x20;
} // namespace addresscaps

namespace cmpcaps {
constexpr std::uint32_t Never = 0x1;
constexpr std::uint32_t Less = 0x2;
constexpr std::uint32_t Equal = 0x4;
constexpr std::uint32_t LessEqual = 0x8;
constexpr std::uint32_t Greater = 0x10;
constexpr std::uint32_t NotEqual = 0x20;
constexpr std::uint32_t GreaterEqual = 0x40;
constexpr std::uint32_t Always = 0x80;
// The OR of the eight comparison bits above.
constexpr std::uint32_t All = 0xFF;
} // namespace cmpcaps

// Present-interval values; also the bits of Caps::presentationIntervals.
namespace interval {
// Zero has no bit, so ANDing it with presentationIntervals can't tell whether it is supported.
constexpr std::uint32_t Default = 0;
constexpr std::uint32_t One = 0x1;
constexpr std::uint32_t Two = 0x2;
constexpr std::uint32_t Three = 0x4;
constexpr std::uint32_t Four = 0x8;
constexpr std::uint32_t Immediate = 0x80000000u;
} // namespace interval

// The capabilities of one device type of one adapter: the fields the renderer reads.
struct Caps {
    DeviceType deviceType = DeviceType::Hal;
    std::uint32_t adapterOrdinal = 0;
    // Masks and limits start at zero, so a record nobody filled in reports no features.
    std::uint32_t devCaps = 0;
    std::uint32_t presentationIntervals = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t textureFilterCaps = 0;
    std::uint32_t cubeTextureFilterCaps = 0;
    std::uint32_t textureAddressCaps = 0;
    std::uint32_t alphaCmpCaps = 0;
    std::uint32_t zCmpCaps = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxAnisotropy = 0;
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t maxActiveLights = 0;
    std::uint32_t maxUserClipPlanes = 0;
    std::uint32_t maxStreams = 0;
    std::uint32_t maxPrimitiveCount = 0;
    std::uint32_t maxVertexIndex = 0;
    std::uint32_t vertexShaderVersion = 0;
    std::uint32_t maxVertexShaderConst = 0;
    std::uint32_t pixelShaderVersion = 0;
    std::uint32_t numSimultaneousRTs = 0;
};

} // namespace qm::gfx
