#pragma once

#include <cstdint>

#include "platform/gfx/DeviceFactory.h"

namespace qm::gfx {

// Where the texture services ask which formats the device takes: the factory's format check
// for the device's adapter and type. Without a factory every format counts as supported.
struct FormatSupport {
    DeviceFactory* factory = nullptr;
    std::uint32_t adapter = 0;
    DeviceType deviceType = DeviceType::Hal;
    Format adapterFormat = Format::X8R8G8B8;

    bool supports(std::uint32_t usage, ResourceType type, Format format) const;
};

} // namespace qm::gfx
