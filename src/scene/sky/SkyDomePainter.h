#pragma once

#include "scene/sky/SkyPainter.h"

#include <functional>

namespace qm {

class SkyDome;

// Draws the sky on the render environment's dome through the current material environment:
// the fixed shader table's pairs above details 0, texture stages of the fixed pipeline at 0.
// Main thread only.
class SkyDomePainter final : public SkyPainter {
public:
    // The camera the dome follows and where the clear colour goes (the render core's sky colour).
    SkyDomePainter(SkyDome& dome, std::function<Vector3()> camera, std::function<void(uint32_t)> clearColour);

    int32_t horizontalResolution() const override;
    Vector3 cameraPosition() const override;
    void setClearColour(uint32_t rgb) override;
    bool drawShaded(const SkyShadedDraw& draw) override;
    bool drawFixed(const SkyFixedDraw& draw) override;

private:
    bool drawDome();

    SkyDome& dome_;
    std::function<Vector3()> camera_;
    std::function<void(uint32_t)> clearColour_;
};

} // namespace qm
