#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct FrameTimeStep;

// A stand-alone particle effect drawn into the overlay, as the scene's particle system
// makes it for an image item (StillFrameHost::createParticle). Positions are world units:
// 100 units of the virtual screen make one, y up.
class OverlayParticle {
public:
    struct Point {
        float x, y, z;
    };

    virtual ~OverlayParticle() = default;

    virtual const std::string& resourceName() const = 0;
    virtual bool shown() const = 0;
    virtual void show() = 0;
    virtual bool paused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // Emitters start again; live particles stay.
    virtual void restartEmitters() = 0;
    virtual void reset(const FrameTimeStep& frame) = 0;
    virtual bool ready() const = 0; // shown, pushed and allocated
    virtual std::vector<Point>& emitterPoints() = 0;
    virtual void setEmissionPower(float power) = 0;
    virtual void update(const FrameTimeStep& frame) = 0;
    virtual void moveTo(float x, float y, float z) = 0;
    virtual void updateSecondPhase(const FrameTimeStep& frame) = 0;
    // Draws into the overlay with its fixed transforms.
    virtual void renderToOverlay(const FrameTimeStep& frame) = 0;
};

} // namespace qm
