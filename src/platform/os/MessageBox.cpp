/*
 * Writes an error to standard error first, then also shows it in an SDL message box if the
 * environment names a display and SDL_VIDEODRIVER does not select a driver without a screen.
 */
#include "platform/os/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm::os {
namespace {

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset.
    return value && *value;
}

bool headlessDriverChosen()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

bool displayNamed()
{
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

void showErrorMessage(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (displayNamed() && !headlessDriverChosen())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

} // namespace qm::os
