#pragma once

#include <memory>

#include "platform/gfx/DeviceFactory.h"

namespace qm::gfx {

// The device factory the program runs on, chosen by QM_GFX: "opengl" (the default),
// "recording" (a shader-model-2 card) or "recording-fixed" (a fixed-function card). With a
// recording backend, QM_GFX_TRANSCRIPT=<file> writes its transcript there, one call a line.
// Null with a message on stderr for another name (naming the choices), or when the
// transcript file cannot be made.
std::unique_ptr<DeviceFactory> createDeviceFactoryFromEnvironment();

} // namespace qm::gfx
