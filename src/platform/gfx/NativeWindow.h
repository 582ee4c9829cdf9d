#pragma once

#include <cstdint>

namespace qm::gfx {

// The native handle of the window a device draws into (given as the SDL window the device is
// created for): the X11 window id, or the Wayland surface; 0 when SDL cannot tell.
std::uintptr_t nativeWindowHandle(void* window);

} // namespace qm::gfx
