#pragma once

#include "render/image/ImageBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

// The heights rain generation captured: a grid of segment images over the traced area, rows
// top-down from the area's low z. A pixel holds the height above the base in thousandths of a
// unit as three base-255 digits (red highest), alpha 0 where no ground was drawn.
class RainHeightImages {
public:
    static constexpr int32_t kMaxSegment = 1024;
    static constexpr float kNoGround = -1000.0f;

    // Segments of at most 1024 texels a side over a texture of that size (powers of two).
    void layout(int32_t textureWidth, int32_t textureHeight);
    // The area's corner, size and base height.
    void place(float originX, float originZ, float sizeX, float sizeZ, float bottom);
    // The image of a segment, made on first use (4 bytes a pixel, with alpha); null outside.
    ImageBuffer* image(int32_t i, int32_t j);
    const ImageBuffer* findImage(int32_t i, int32_t j) const;
    void clear();
    // The ground height under (x, z); kNoGround outside the area, without an image or where
    // nothing was drawn.
    float heightAt(float x, float z) const;

    int32_t segmentsX() const { return segmentsX_; }
    int32_t segmentsZ() const { return segmentsZ_; }
    int32_t segmentWidth() const { return segmentWidth_; }
    int32_t segmentHeight() const { return segmentHeight_; }
    float originX() const { return originX_; }
    float originZ() const { return originZ_; }
    float texelsPerUnitX() const { return texelsPerUnitX_; }
    float texelsPerUnitZ() const { return texelsPerUnitZ_; }

private:
    int32_t segmentsX_ = 0;
    int32_t segmentsZ_ = 0;
    int32_t segmentWidth_ = 0;
    int32_t segmentHeight_ = 0;
    int32_t totalWidth_ = 0;
    int32_t totalHeight_ = 0;
    float originX_ = 0.0f;
    float originZ_ = 0.0f;
    float texelsPerUnitX_ = 0.0f;
    float texelsPerUnitZ_ = 0.0f;
    float bottom_ = 0.0f;
    std::vector<std::unique_ptr<ImageBuffer>> images_;
};

} // namespace qm
