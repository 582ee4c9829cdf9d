/*
 * Asks SDL for a window's native handle and returns it as an integer, or 0 on failure.
 */
#include "platform/gfx/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace qm::gfx {

std::uintptr_t nativeWindowHandle(void* window)
{
    if (!window)
        return 0;
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct layout the caller was built with, so it must be
    // set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info))
        return 0;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return static_cast<std::uintptr_t>(info.info.x11.window);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
        return reinterpret_cast<std::uintptr_t>(info.info.wl.surface);
#endif
    default:
        return 0;
    }
}

} // namespace qm::gfx
