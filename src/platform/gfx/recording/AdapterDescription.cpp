/*
 * Builds two ready-made answers to what a graphics adapter can do, and looks up the capabilities
 * of one device type in such a description. Both presets start from the same display modes and the
 * same common capability block, then add or overwrite what sets that card apart. The finished
 * block is copied into the description as its single device type, and caps() later hands out a
 * pointer to it. Any field that neither the shared helper nor the preset sets keeps the default of
 * its type.
 */
#include "platform/gfx/recording/AdapterDescription.h"

#include <algorithm>

namespace qm::gfx {

namespace {

// Crosses five sizes with three refresh rates into 15 modes, grouped by size: 640x480 at 60, 75
// and 85 Hz comes first, 1680x1050 at 85 Hz last.
std::vector<DisplayMode> standardModes()
{
    const std::uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1680, 1050}};
    std::vector<DisplayMode> modes;
    for (const auto& s : sizes)
        for (std::uint32_t hz : {60u, 75u, 85u})
            modes.push_back({s[0], s[1], hz, Format::X8R8G8B8});
    return modes;
}

// Holds the limits both presets share, so a change here alters both cards unless a preset assigns
// the field again.
Caps commonCaps()
{
    Caps c;
    c.deviceType = DeviceType::Hal;
    c.presentationIntervals = interval::Immediate | interval::One | interval::Two;
    c.textureAddressCaps = addresscaps::Wrap | addresscaps::Mirror | addresscaps::Clamp | addresscaps::Border
        | addresscaps::IndependentUV;
    c.alphaCmpCaps = cmpcaps::All;
    c.zCmpCaps = cmpcaps::All;
    c.maxActiveLights = 8;
    c.maxUserClipPlanes = 6;
    c.maxStreams = 16;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFF;
    return c;
}

} // namespace

const Caps* AdapterDescription::caps(DeviceType type) const
{
    // The first entry of the type wins. The pointer refers into deviceTypes, so it dangles once
    // that vector reallocates or the description is destroyed.
    auto it = std::find_if(deviceTypes.begin(), deviceTypes.end(), [type](const Caps& c) { return c.deviceType == type; });
    return it == deviceTypes.end() ? nullptr : &*it;
}

AdapterDescription AdapterDescription::shaderModel2Card()
{
    AdapterDescription a;
    a.identifier.driver = "recording.drv";
    a.identifier.description = "Recording Shader Model 2 Adapter 9800";
    a.identifier.deviceName = "\\\\.\\DISPLAY1";
    a.identifier.vendorId = 0x1002;
    a.identifier.deviceId = 0x4E48;
    a.desktopMode = {1280, 1024, 60, Format::X8R8G8B8};
    a.modes = standardModes();
    Caps c = commonCaps();
    c.devCaps = devcaps::HwTransformAndLight | devcaps::PureDevice;
    c.textureFilterCaps = filtercaps::MinPoint | filtercaps::MinLinear | filtercaps::MinAnisotropic
        | filtercaps::MipPoint | filtercaps::MipLinear | filtercaps::MagPoint | filtercaps::MagLinear
        | filtercaps::MagAnisotropic;
    c.textureCaps = texturecaps::Pow2 | texturecaps::NonPow2Conditional | texturecaps::CubeMapPow2;
    // Copies the mask as it stands, so this has to follow the assignment of textureFilterCaps.
    c.cubeTextureFilterCaps = c.textureFilterCaps;
    c.maxTextureWidth = 2048;
    c.maxTextureHeight = 2048;
    c.maxAnisotropy = 16;
    c.maxTextureBlendStages = 8;
    c.maxSimultaneousTextures = 8;
    c.vertexShaderVersion = vertexShaderVersion(2, 0);
    c.maxVertexShaderConst = 256;
    c.pixelShaderVersion = pixelShaderVersion(2, 0);
    c.numSimultaneousRTs = 4;
    // Stores a copy, so later edits to c would not reach the description. As the only entry is the
    // Hal one, caps() returns null for other device types.
    a.deviceTypes = {c};
    a.backBufferFormats = {Format::X8R8G8B8, Format::A8R8G8B8};
    a.textureFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::A1R5G5B5, Format::A4R4G4B4,
                        Format::A8, Format::L8, Format::A8L8, Format::DXT1, Format::DXT3, Format::DXT5,
                        Format::A16B16G16R16F, Format::R32F};
    a.renderTargetFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::A8,
                             Format::A16B16G16R16F, Format::R32F};
    a.depthFormats = {Format::D16, Format::D24X8, Format::D24S8};
    a.multisampleTypes = {{MultisampleType::Samples2, 2}, {MultisampleType::Samples4, 2}};
    // Shifting by 20 turns mebibytes into bytes: 256 becomes 268435456.
    a.videoMemory = 256u << 20;
    return a;
}

AdapterDescription AdapterDescription::fixedFunctionCard()
{
    AdapterDescription a;
    a.identifier.driver = "recording.drv";
    a.identifier.description = "Recording Fixed Function Adapter";
    a.identifier.deviceName = "\\\\.\\DISPLAY1";
    a.identifier.vendorId = 0x10DE;
    a.identifier.deviceId = 0x0110;
    a.desktopMode = {1024, 768, 60, Format::X8R8G8B8};
    a.modes = standardModes();
    Caps c = commonCaps();
    c.devCaps = devcaps::HwTransformAndLight;
    c.textureFilterCaps = filtercaps::MinPoint | filtercaps::MinLinear | filtercaps::MipPoint
        | filtercaps::MipLinear | filtercaps::MagPoint | filtercaps::MagLinear;
    c.textureCaps = texturecaps::Pow2 | texturecaps::CubeMapPow2;
    c.cubeTextureFilterCaps = c.textureFilterCaps;
    // Replaces the shared mask instead of adding to it, which drops Mirror, Border and
    // IndependentUV for this card.
    c.textureAddressCaps = addresscaps::Wrap | addresscaps::Clamp;
    c.maxTextureWidth = 1024;
    c.maxTextureHeight = 1024;
    c.maxAnisotropy = 1;
    c.maxTextureBlendStages = 2;
    c.maxSimultaneousTextures = 2;
    // The shader versions and the vertex constant count are not assigned for this card and stay at
    // the defaults of Caps.
    c.numSimultaneousRTs = 1;
    a.deviceTypes = {c};
    a.backBufferFormats = {Format::X8R8G8B8};
    a.textureFormats = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::A4R4G4B4, Format::DXT1,
                        Format::DXT3, Format::DXT5};
    a.renderTargetFormats = {Format::X8R8G8B8, Format::A8R8G8B8};
    // No multisample types are listed after this, so the card offers nothing besides None.
    a.depthFormats = {Format::D16, Format::D24X8};
    a.videoMemory = 32u << 20;
    return a;
}

} // namespace qm::gfx
