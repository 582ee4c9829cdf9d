#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Records.h"
#include "platform/gfx/gl/GlProgram.h"

namespace qm::gfx {

class SurfaceMemory;

// Draws a finished frame through the gamma ramp, as a display adapter applies its ramp on the
// way to the screen: onto the window or into another texture. Leaves GL state changed
// (program, units 0 and 1 and their samplers, viewport, tests): the caller restores it.
class GlGammaPass {
public:
    GlGammaPass();
    ~GlGammaPass();
    GlGammaPass(const GlGammaPass&) = delete;
    GlGammaPass& operator=(const GlGammaPass&) = delete;

    // What draw() gives for the 8-bit channels of `memory`'s 32-bit pixels (alpha 255 when
    // `opaque`), in place.
    static void apply(const GammaRamp& ramp, bool opaque, SurfaceMemory& memory);

    // False with the compiler's message when the pass cannot be built.
    bool ready(std::string& error) const;
    // Reads `area` of `source` (top row first) texel for texel through `ramp` onto the bound
    // draw framebuffer, from its corner. `flip` puts the area's top row at the framebuffer's
    // last row (a window's top).
    void draw(const GammaRamp& ramp, std::uint32_t source, const Rect& area, bool flip);

private:
    // Whether `ramp` shows every 8-bit value as itself; remembers the ramp last asked about.
    bool showsAsIs(const GammaRamp& ramp);
    void bindRamp();
    // The program drawing through the ramp, built on first use; null when it cannot be built.
    GlProgram* rampProgram();

    std::uint32_t vertex_ = 0;
    GlProgram plain_; // a frame that the ramp leaves as it is
    std::unique_ptr<GlProgram> ramp_;
    bool rampTried_ = false;
    std::uint32_t rampTexture_ = 0;
    std::unique_ptr<GammaRamp> asked_; // the ramp last asked about
    bool asIs_ = false;
    bool rampLoaded_ = false; // rampTexture_ holds asked_
    std::string error_;
    bool linked_ = false;
};

} // namespace qm::gfx
