#pragma once

#include <string>

#include "platform/gfx/DeviceFactory.h"

namespace qm::gfx {

// One adapter that draws with OpenGL 3.3 through SDL: its modes are the display's, its formats
// those GL holds. createDevice answers NOTAVAILABLE when no context can be made; lastError()
// tells why.
class GlFactory final : public DeviceFactory {
public:
    const std::string& lastError() const { return lastError_; }
    // The shader model the caps report: 2 by default, the card class the shader package is
    // made for; the translator runs model 3 as well.
    void setShaderModel(std::uint32_t major) { shaderModel_ = major == 3 ? 3 : 2; }
    // false: devices run mirror once as on a context without mirror-clamp, even where it has it.
    void setMirrorClampAllowed(bool allowed) { mirrorClampAllowed_ = allowed; }

    bool drawsWithOpenGl() const override { return true; }

    std::uint32_t getAdapterCount() override;
    Result getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out) override;
    std::uint32_t getAdapterModeCount(std::uint32_t adapter, Format format) override;
    Result enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) override;
    Result getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) override;
    Result getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) override;
    Result checkDeviceType(std::uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                           bool windowed) override;
    Result checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                             ResourceType resourceType, Format format) override;
    Result checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat, bool windowed,
                                      MultisampleType multiSample, std::uint32_t* qualityLevels) override;
    Result checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                  Format depthStencilFormat) override;
    Result createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
                        PresentParameters& params, std::unique_ptr<Device>& out) override;

private:
    Caps caps(std::uint32_t adapter) const;
    static Result adapterCheck(std::uint32_t adapter, DeviceType type);

    std::string lastError_;
    std::uint32_t shaderModel_ = 2;
    bool mirrorClampAllowed_ = true;
};

} // namespace qm::gfx
