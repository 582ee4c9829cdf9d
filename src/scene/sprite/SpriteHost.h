#pragma once

#include <cstdint>

namespace qm {

class RenderList;
class TextureHandle;
struct FrameTimeStep;

// What sprites use of the engine around them: the render list, whether the current camera
// shows sprites, the screen-quad drawing and the frame clock.
class SpriteHost {
public:
    virtual ~SpriteHost() = default;

    // Where the sprite models' render entries are listed; null without a renderer.
    virtual RenderList* renderList() = 0;
    // The current scene has a current camera and the camera mode is "2d".
    virtual bool spritesShown() const = 0;
    // One textured rectangle of the 1024 x 768 virtual screen; mode 2 uses the texture's alpha.
    virtual bool drawQuad(int32_t mode, float x, float y, float width, float height, const TextureHandle& texture) = 0;
    // The current frame's time record; an override of 0 or more replaces its steps.
    virtual void captureTime(FrameTimeStep& out, double override) const = 0;
};

} // namespace qm
