#pragma once

#include "render/proc/ProcRenderTarget.h"

namespace qm {

class ImageBuffer;

// "procrainmap": what shelters the ground from rain, drawn from above over a rectangle of the
// ground. Allocation makes nothing; the texture comes with the first render.
class ProcRainMap : public ProcRenderTarget {
public:
    ProcRainMap(RenderTargetContext& context, int32_t details);

    bool allocate() override { return true; }
    bool render();

    // The ground rectangle (centre and size on x and z) and the value handed to each object.
    void setMap(float originX, float originZ, float sizeX, float sizeZ, int32_t value);
    // Clip x = 2(x - origin x)/size x, clip y = -2(z - origin z)/size z, depth = 0.5 - 0.0005 y.
    gfx::Matrix projection() const;
    // Copies the drawn map into the image (4 bytes a pixel, with alpha); false, logged, when
    // the surface cannot be read.
    bool capture(ImageBuffer& image);

private:
    float originX_ = 0.0f;
    float originZ_ = 0.0f;
    float sizeX_ = 1.0f;
    float sizeZ_ = 1.0f;
    int32_t value_ = 0;
};

} // namespace qm
