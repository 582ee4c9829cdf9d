#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Records.h"
#include "platform/gfx/gl/GlProgram.h"

namespace qm::gfx {

// Draws a finished frame through the gamma ramp into another texture, as a display adapter
// applies its ramp on the way to the screen. Leaves GL state changed (program, units 0 and 1
// and their samplers, viewport, tests): the caller restores it.
class GlGammaPass {
public:
    GlGammaPass();
    ~GlGammaPass();
    GlGammaPass(const GlGammaPass&) = delete;
    GlGammaPass& operator=(const GlGammaPass&) = delete;

    // False with the compiler's message when the pass cannot be built.
    bool ready(std::string& error) const;
    // Reads `source` through `ramp` into the texture attached to the bound draw framebuffer.
    void draw(const GammaRamp& ramp, std::uint32_t source, std::uint32_t width, std::uint32_t height);

private:
    GlProgram program_;
    std::uint32_t rampTexture_ = 0;
    std::string error_;
    bool linked_ = false;
};

} // namespace qm::gfx
