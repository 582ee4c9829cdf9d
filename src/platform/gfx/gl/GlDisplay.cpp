/*
 * Answers the desktop mode and the mode list of display 0 from SDL, falling back to fixed values
 * where SDL gives nothing usable. Both queries run inside withVideo, so they work before any
 * window exists. modes() builds its fallback list around the answer of desktopMode().
 */
#include "platform/gfx/gl/GlDisplay.h"

#include <SDL.h>

#include <algorithm>

namespace qm::gfx {

namespace {

constexpr std::uint32_t kDefaultRefresh = 60;

// Runs `ask` with SDL's video subsystem up, leaving it as it was.
template <typename Ask>
void withVideo(Ask ask)
{
    // True just when this call brought the subsystem up, so a running one is never shut down
    // below. If the start fails, `ask` still runs and its SDL calls fail, which leaves the
    // callers' defaults in place.
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ask();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DisplayMode fromSdl(const SDL_DisplayMode& m)
{
    return {static_cast<std::uint32_t>(std::max(m.w, 0)), static_cast<std::uint32_t>(std::max(m.h, 0)),
            m.refresh_rate > 0 ? static_cast<std::uint32_t>(m.refresh_rate) : kDefaultRefresh, Format::X8R8G8B8};
}

} // namespace

DisplayMode GlDisplay::desktopMode()
{
    DisplayMode mode{1024, 768, kDefaultRefresh, Format::X8R8G8B8};
    withVideo([&] {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0)
            mode = fromSdl(m);
    });
    return mode;
}

std::vector<DisplayMode> GlDisplay::modes()
{
    std::vector<DisplayMode> modes;
    withVideo([&] {
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
                modes.push_back(fromSdl(m));
        }
    });
    if (!modes.empty())
        return modes;
    const DisplayMode desktop = desktopMode();
    static constexpr std::uint32_t kCommon[][2] = {{1920, 1080}, {1680, 1050}, {1600, 1200}, {1600, 900}, {1440, 900},
                                                   {1280, 1024}, {1280, 960},  {1280, 800},  {1280, 720}, {1152, 864},
                                                   {1024, 768},  {800, 600},   {640, 480}};
    // The desktop's own size is left out here because it is inserted below. A 1366x768 desktop
    // keeps 1280x720, 1024x768, 800x600 and 640x480.
    for (const auto& [w, h] : kCommon)
        if (w <= desktop.width && h <= desktop.height && !(w == desktop.width && h == desktop.height))
            modes.push_back({w, h, desktop.refreshRate, Format::X8R8G8B8});
    // Each size kept fits inside the desktop and differs from it, so its area is smaller and the
    // desktop lands at the front.
    modes.insert(std::upper_bound(modes.begin(), modes.end(), desktop,
                                  [](const DisplayMode& a, const DisplayMode& b) {
                                      return a.width * a.height > b.width * b.height;
                                  }),
                 desktop);
    return modes;
}

} // namespace qm::gfx
