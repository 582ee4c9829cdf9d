#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Caps.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/Records.h"

namespace qm::gfx {

struct MultisampleSupport {
    MultisampleType type = MultisampleType::None;
    std::uint32_t qualityLevels = 1;
};

// Everything the recording backend answers about one adapter. Tests describe the card they
// need; the two presets describe a shader-model-2 card and a fixed-function one.
struct AdapterDescription {
    AdapterIdentifier identifier;
    DisplayMode desktopMode;
    std::vector<DisplayMode> modes;
    std::vector<Caps> deviceTypes;           // one entry per available device type
    std::vector<Format> backBufferFormats;   // accepted by checkDeviceType
    std::vector<Format> textureFormats;      // plain textures and surfaces
    std::vector<Format> renderTargetFormats;
    std::vector<Format> depthFormats;
    std::vector<MultisampleSupport> multisampleTypes; // besides None
    std::uint64_t videoMemory = 0;           // bytes for default-pool resources

    const Caps* caps(DeviceType type) const;
    static AdapterDescription shaderModel2Card();
    static AdapterDescription fixedFunctionCard();
};

} // namespace qm::gfx
