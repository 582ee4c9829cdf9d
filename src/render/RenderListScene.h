#pragma once

#include <cstdint>

namespace qm {

// What the frame draws of a scene besides its objects: shadow textures, the rain pass, the
// shadows of the current light and the sky. The scene implements it.
class RenderListScene {
public:
    virtual ~RenderListScene() = default;
    // The shadow textures and the water reflection of the frame, before the scene is drawn.
    virtual void renderShadowsAndBloom() {}
    virtual bool hasRainMap() const { return false; }
    // The next level the rain pass wants (-1 none in this pass, 0 drawn).
    virtual int32_t renderRainPass(int32_t /*level*/, int32_t /*pass*/) { return 0; }
    virtual void renderShadowsForCurrentLight() {}
    virtual void renderSky(bool /*fixedFunction*/) {}
};

} // namespace qm
