#pragma once

#include "platform/gfx/DeviceFactory.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qm {

struct MultisampleChoice {
    gfx::MultisampleType type = gfx::MultisampleType::None;
    uint32_t qualityCount = 0;
};

// One usable combination of adapter, device type, mode, formats and windowing.
struct DeviceCombination {
    uint32_t adapter = 0;
    gfx::DisplayMode mode;
    gfx::DeviceType type = gfx::DeviceType::Hal;
    gfx::Format adapterFormat = gfx::Format::Unknown;
    gfx::Format backBufferFormat = gfx::Format::Unknown;
    bool windowed = false;
    std::vector<gfx::Format> depthFormats;
    std::vector<MultisampleChoice> multisamples;
    std::vector<int32_t> vertexProcessing; // 0 software, 1 mixed, 2 hardware, 3 pure hardware
    std::vector<uint32_t> intervals;
};

// One device type of one adapter; adapter -1 marks it unusable.
struct DeviceInfo {
    int32_t adapter = -1;
    gfx::DeviceType type = gfx::DeviceType::Hal;
    gfx::Caps caps;
    std::vector<DeviceCombination> combinations;
};

struct AdapterInfo {
    uint32_t ordinal = 0;
    gfx::AdapterIdentifier identifier;
    std::array<DeviceInfo, 3> devices; // HAL, REF, SW
    std::vector<gfx::DisplayMode> modes;
};

// Every usable combination of the factory's adapters, as the render device chooses from.
class DeviceEnumeration {
public:
    static constexpr gfx::DeviceType kDeviceTypes[3] = {gfx::DeviceType::Hal, gfx::DeviceType::Ref,
                                                        gfx::DeviceType::Sw};

    // Frees earlier results and enumerates; false when no combination exists.
    bool enumerate();
    static const char* deviceTypeName(gfx::DeviceType type);
    // Bits per colour channel and alpha bits of a display or back-buffer format.
    static uint32_t colorChannelBits(gfx::Format format);
    static uint32_t alphaChannelBits(gfx::Format format);

    gfx::DeviceFactory* factory = nullptr;
    std::vector<gfx::Format> allowedAdapterFormats;
    std::vector<AdapterInfo> adapters;
    uint32_t minWidth = 640;
    uint32_t minHeight = 480;
    uint32_t minColorBits = 5;
    uint32_t minAlphaBits = 0;
    uint32_t minDepthBits = 15;
    uint32_t minStencilBits = 0;
    bool useDepthBuffer = false;
    bool allowMixedProcessing = false;
    bool windowedOnly = false;
    bool fullScreenOnly = false;

private:
    void enumerateModes(AdapterInfo& adapter);
    void enumerateDevice(AdapterInfo& adapter, DeviceInfo& device, gfx::DeviceType type);
    void addCombinations(const AdapterInfo& adapter, DeviceInfo& device, bool checked);
    bool fillCombination(DeviceInfo& device, DeviceCombination& combination);
    void addIntervals(const DeviceInfo& device, DeviceCombination& combination) const;
};

} // namespace qm
