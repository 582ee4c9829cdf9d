#pragma once

#include "render/texture/TextureHandle.h"
#include "scene/rain/RainHeightImages.h"

#include <string>

namespace qm {

struct RainTraceArea;

// Rain generation's height tracer: draws the scene from above into the "procrainmap" target,
// segment by segment, and keeps each segment's image. Main thread only.
class RainMapRenderTracer {
public:
    // Images of segments with ground are saved as "rain%i_%i.tga" in the folder; none: kept
    // in memory only.
    explicit RainMapRenderTracer(std::string imageFolder = {});
    ~RainMapRenderTracer();
    RainMapRenderTracer(const RainMapRenderTracer&) = delete;
    RainMapRenderTracer& operator=(const RainMapRenderTracer&) = delete;

    // Lays the segments over a texture of that size and makes the target at the segment size.
    bool init(int32_t textureWidth, int32_t textureHeight);
    bool renderAll(const RainTraceArea& area);
    const RainHeightImages& heights() const { return heights_; }
    void destroyImages() { heights_.clear(); }

private:
    bool renderSegment(int32_t i, int32_t j, float centreX, float centreZ, float sizeX, float sizeZ);
    void saveImage(int32_t i, int32_t j, ImageBuffer& image) const;

    TextureHandle texture_;
    RainHeightImages heights_;
    std::string imageFolder_;
};

} // namespace qm
