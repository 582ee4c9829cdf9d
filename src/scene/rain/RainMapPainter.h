#pragma once

#include "scene/rain/RainPainter.h"

#include <functional>

namespace qm {

// Draws the rain's two passes through the current material environment: the rain shaders of
// the fixed shader table over each cell's segment, the template standing in for cells without
// one. Main thread only.
class RainMapPainter final : public RainPainter {
public:
    explicit RainMapPainter(std::function<Vector3()> camera);

    bool secondaryRender() const override;
    Vector3 cameraPosition() const override;
    int32_t textureQuality() const override;
    bool drawPass(const RainPassDraw& pass) override;

private:
    std::function<Vector3()> camera_;
};

} // namespace qm
