#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Records.h"

namespace qm::gfx {

// The display the OpenGL adapter draws on, as SDL reports it.
class GlDisplay {
public:
    // The desktop mode; 1024x768 at 60 Hz when SDL answers nothing usable. A refresh rate SDL
    // does not know (0, as the offscreen driver answers) reads as 60.
    static DisplayMode desktopMode();
    // The display's modes, biggest first. Where SDL lists none with a size (the offscreen driver
    // lists one of 0x0), the common sizes up to the desktop's, at its refresh rate.
    static std::vector<DisplayMode> modes();
};

} // namespace qm::gfx
