/*
 * Presents OpenGL 3.3 as a single Hal adapter, number 0, and creates devices on it. The queries
 * about a device type go through adapterCheck first and then answer from fixed rules on formats
 * and limits, while display modes come from GlDisplay. createDevice makes the context, wraps it in
 * a GlCore and builds the GlDevice on that, handing it the same caps that getDeviceCaps reports.
 */
#include "platform/gfx/gl/GlFactory.h"

#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlDisplay.h"
#include "platform/gfx/gl/GlFormat.h"

namespace qm::gfx {

namespace {

// The formats accepted for back buffers, render-target textures and the colour side of a
// depth-stencil match, so the three checks agree.
bool isRenderTargetFormat(Format f)
{
    return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::R5G6B5 || f == Format::A16B16G16R16F
        || f == Format::R32F || f == Format::A32B32G32R32F;
}

} // namespace

// A wrong adapter is an invalid call, whereas a device type other than Hal is a valid question
// answered with NotAvailable.
Result GlFactory::adapterCheck(std::uint32_t adapter, DeviceType type)
{
    if (adapter != 0)
        return Result::InvalidCall;
    return type == DeviceType::Hal ? Result::Ok : Result::NotAvailable;
}

Caps GlFactory::caps(std::uint32_t adapter) const
{
    Caps c;
    c.adapterOrdinal = adapter;
    c.devCaps = devcaps::HwTransformAndLight;
    c.presentationIntervals = interval::One | interval::Immediate;
    c.textureFilterCaps = filtercaps::MinPoint | filtercaps::MinLinear | filtercaps::MinAnisotropic | filtercaps::MipPoint
        | filtercaps::MipLinear | filtercaps::MagPoint | filtercaps::MagLinear | filtercaps::MagAnisotropic;
    c.cubeTextureFilterCaps = c.textureFilterCaps;
    c.textureAddressCaps = addresscaps::Wrap | addresscaps::Mirror | addresscaps::Clamp | addresscaps::Border
        | addresscaps::IndependentUV | addresscaps::MirrorOnce;
    c.alphaCmpCaps = cmpcaps::All;
    c.zCmpCaps = cmpcaps::All;
    c.maxTextureWidth = 4096;
    c.maxTextureHeight = 4096;
    c.maxAnisotropy = 16;
    c.maxTextureBlendStages = 8;
    c.maxSimultaneousTextures = 8;
    // Must stay in step with GlDrawUniforms, which sends light and stage arrays of eight rows and
    // a clip mask of six bits.
    c.maxActiveLights = 8;
    c.maxUserClipPlanes = 6;
    // Matches GlDevice::kStreams, as numSimultaneousRTs below matches GlDevice::kTargets; raise
    // them together.
    c.maxStreams = 16;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    // Both shader versions follow shaderModel_, with minor version 0.
    c.vertexShaderVersion = vertexShaderVersion(shaderModel_, 0);
    c.maxVertexShaderConst = 256;
    c.pixelShaderVersion = pixelShaderVersion(shaderModel_, 0);
    c.numSimultaneousRTs = 4;
    return c;
}

std::uint32_t GlFactory::getAdapterCount()
{
    return 1;
}

Result GlFactory::getAdapterIdentifier(std::uint32_t adapter, std::uint32_t, AdapterIdentifier& out)
{
    if (adapter != 0)
        return Result::InvalidCall;
    out = AdapterIdentifier{};
    out.driver = "opengl";
    out.description = "OpenGL 3.3";
    out.deviceName = "\\\\.\\DISPLAY1";
    return Result::Ok;
}

std::uint32_t GlFactory::getAdapterModeCount(std::uint32_t adapter, Format format)
{
    // Modes exist for X8R8G8B8 alone, so any other format counts none.
    return adapter == 0 && format == Format::X8R8G8B8 ? static_cast<std::uint32_t>(GlDisplay::modes().size()) : 0;
}

Result GlFactory::enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out)
{
    // The list is built anew on each call, and is empty for another adapter or format, so every
    // index is then refused.
    const std::vector<DisplayMode> modes = adapter == 0 && format == Format::X8R8G8B8 ? GlDisplay::modes() : std::vector<DisplayMode>{};
    if (index >= modes.size())
        return Result::InvalidCall;
    out = modes[index];
    return Result::Ok;
}

Result GlFactory::getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out)
{
    if (adapter != 0)
        return Result::InvalidCall;
    out = GlDisplay::desktopMode();
    return Result::Ok;
}

Result GlFactory::getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out)
{
    const Result r = adapterCheck(adapter, type);
    if (succeeded(r))
        out = caps(adapter);
    return r;
}

Result GlFactory::checkDeviceType(std::uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                                  bool)
{
    const Result r = adapterCheck(adapter, type);
    if (failed(r))
        return r;
    return adapterFormat == Format::X8R8G8B8 && isRenderTargetFormat(backBufferFormat) ? Result::Ok : Result::NotAvailable;
}

Result GlFactory::checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format, std::uint32_t usage,
                                    ResourceType resourceType, Format format)
{
    const Result r = adapterCheck(adapter, type);
    // Buffers have no pixel format to look up, so once the adapter check passes they are accepted
    // whatever `format` and `usage` say.
    if (failed(r) || resourceType == ResourceType::VertexBuffer || resourceType == ResourceType::IndexBuffer)
        return r;
    GlFormat f;
    if (!GlFormat::lookup(format, f))
        return Result::NotAvailable;
    // Tested before RenderTarget, so a usage with both flags is judged as depth-stencil.
    if (usage & usage::DepthStencil)
        return isDepthFormat(format) ? Result::Ok : Result::NotAvailable;
    if (usage & usage::RenderTarget)
        return isRenderTargetFormat(format) ? Result::Ok : Result::NotAvailable;
    // Without the DepthStencil usage, a depth format is refused even though GlFormat knows it.
    return isDepthFormat(format) ? Result::NotAvailable : Result::Ok;
}

Result GlFactory::checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format, bool,
                                             MultisampleType multiSample, std::uint32_t* qualityLevels)
{
    const Result r = adapterCheck(adapter, type);
    if (failed(r))
        return r;
    // Only None is offered, with a single quality level; `qualityLevels` may be null and is left
    // alone on failure.
    if (multiSample != MultisampleType::None)
        return Result::NotAvailable;
    if (qualityLevels)
        *qualityLevels = 1;
    return Result::Ok;
}

Result GlFactory::checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format, Format renderTargetFormat,
                                         Format depthStencilFormat)
{
    const Result r = adapterCheck(adapter, type);
    if (failed(r))
        return r;
    GlFormat f;
    // Any accepted colour format goes with any depth format that GlFormat can look up; no pair is
    // singled out.
    return isRenderTargetFormat(renderTargetFormat) && isDepthFormat(depthStencilFormat)
            && GlFormat::lookup(depthStencilFormat, f)
        ? Result::Ok
        : Result::NotAvailable;
}

Result GlFactory::createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
                               PresentParameters& params, std::unique_ptr<Device>& out)
{
    Result r = adapterCheck(adapter, type);
    // The size is checked before a context is made, and an adapter error takes precedence over a
    // size error.
    r = succeeded(r) ? GlDevice::backBufferFits(params) : r;
    if (failed(r))
        return r;
    // The window in the parameters wins; the focus window stands in when it is null.
    void* window = params.deviceWindow ? params.deviceWindow : focusWindow;
    auto context = GlContext::create(window, params.backBufferWidth, params.backBufferHeight, lastError_);
    if (!context)
        return Result::NotAvailable;
    auto core = std::make_shared<GlCore>(std::move(context));
    // Done before the device is built, since the device's constructor already works with this
    // core.
    if (!mirrorClampAllowed_)
        core->withoutMirrorClamp();
    auto device = std::make_unique<GlDevice>(std::move(core), caps(adapter), behaviorFlags, params);
    // The constructor cannot return a failure, so ready() reports whether the fixed-function
    // stages compiled and puts the message in lastError_.
    if (!device->ready(lastError_))
        return Result::NotAvailable;
    // `out` is assigned only on success; on an earlier return it is untouched and the unfinished
    // device is destroyed.
    out = std::move(device);
    return Result::Ok;
}

} // namespace qm::gfx
