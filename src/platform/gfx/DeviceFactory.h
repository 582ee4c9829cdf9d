#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Caps.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

struct AdapterIdentifier {
    std::string driver;
    std::string description;
    std::string deviceName;
    std::uint64_t driverVersion = 0;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint32_t subSysId = 0;
    std::uint32_t revision = 0;
};

// The object that enumerates adapters, modes and capabilities and creates devices.
class DeviceFactory {
public:
    virtual ~DeviceFactory() = default;

    // Whether its devices draw with OpenGL on the program's window (loading a GL driver
    // takes a good part of the start-up: a window for another device goes without).
    virtual bool drawsWithOpenGl() const { return false; }

    virtual std::uint32_t getAdapterCount() = 0;
    virtual Result getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out) = 0;
    virtual std::uint32_t getAdapterModeCount(std::uint32_t adapter, Format format) = 0;
    virtual Result enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) = 0;
    virtual Result getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) = 0;
    virtual Result getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) = 0;
    virtual Result checkDeviceType(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                   Format backBufferFormat, bool windowed) = 0;
    virtual Result checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                     std::uint32_t usage, ResourceType resourceType, Format format) = 0;
    virtual Result checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat,
                                              bool windowed, MultisampleType multiSample,
                                              std::uint32_t* qualityLevels) = 0;
    virtual Result checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                          Format renderTargetFormat, Format depthStencilFormat) = 0;
    virtual Result createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow,
                                std::uint32_t behaviorFlags, PresentParameters& params,
                                std::unique_ptr<Device>& out) = 0;
};

// The factory of the backend of that name: "recording" (a RecordingFactory with its default
// adapter) or "opengl"; null for other names.
std::unique_ptr<DeviceFactory> createDeviceFactory(std::string_view name);

} // namespace qm::gfx
