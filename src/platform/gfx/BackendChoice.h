#pragma once

#include <memory>

#include "platform/gfx/DeviceFactory.h"

namespace qm::gfx {

// The device factory the program runs on, chosen by QM_GFX: "opengl" (the default),
// "recording" (a shader-model-2 card) or "recording-fixed" (a fixed-function card).
// Null for another name.
std::unique_ptr<DeviceFactory> createDeviceFactoryFromEnvironment();

} // namespace qm::gfx
