#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>

namespace qm {

// A texture rectangle (offset x, y and extent dx, dy in texture coordinates) with the
// per-second speeds of the four values (script class "Frame").
struct ScriptFrame : ScriptReferable<ScriptFrame> {
    static constexpr const char* kClassName = "Frame";
    float x = 0, y = 0, dx = 1, dy = 1;
    float sx = 0, sy = 0, sdx = 0, sdy = 0;

    void reset() { x = y = sx = sy = sdx = sdy = 0, dx = dy = 1; }
    // The values move by their speeds; nothing wraps.
    void scroll(float step)
    {
        x += sx * step;
        y += sy * step;
        dx += sdx * step;
        dy += sdy * step;
    }
};

// An item colour (script class "Color"); 0.5 shows a texture unchanged.
struct ScriptColor : ScriptReferable<ScriptColor> {
    static constexpr const char* kClassName = "Color";
    float r = 0.5f, g = 0.5f, b = 0.5f, a = 1.0f;

    void set(float red, float green, float blue) { r = red, g = green, b = blue; }
    // r, g, b clamped to at most 1 into 0x00RRGGBB, alpha x factor (at most 1) x 255 on top.
    uint32_t packed(float alphaFactor) const;
};

// The timed effects of an item, numbered as scripts name them.
enum STILLFRAME_EFFECT : int32_t {
    SFE_NONE = 0,
    SFE_SHOW,
    SFE_HIDE,
    SFE_MOVE,
    SFE_TRACE,
    SFE_SIZE,
    SFE_ROTATE,
    SFE_ANIMATE,
    SFE_TEXTURE_ANIMATE,
    SFE_COUNT
};

} // namespace qm
