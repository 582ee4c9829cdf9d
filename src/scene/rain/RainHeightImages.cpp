/*
 * Stores the traced ground as a grid of images and turns a world position back into a height.
 * Layout fixes the texture and segment sizes, place then ties them to the world, and image creates
 * the segments that get filled. Reading through heightAt never creates an image, so an untouched
 * segment simply counts as having no ground.
 */
#include "scene/rain/RainHeightImages.h"

#include <algorithm>
#include <cmath>

namespace qm {

void RainHeightImages::layout(int32_t textureWidth, int32_t textureHeight)
{
    // At least one texel, since the segment sizes derived from this are divisors here and in
    // heightAt.
    totalWidth_ = std::max(textureWidth, 1);
    totalHeight_ = std::max(textureHeight, 1);
    segmentWidth_ = std::min(totalWidth_, kMaxSegment);
    segmentHeight_ = std::min(totalHeight_, kMaxSegment);
    segmentsX_ = totalWidth_ / segmentWidth_;
    segmentsZ_ = totalHeight_ / segmentHeight_;
    clear();
    images_.resize(size_t(segmentsX_) * size_t(segmentsZ_));
}

void RainHeightImages::place(float originX, float originZ, float sizeX, float sizeZ, float bottom)
{
    originX_ = originX;
    originZ_ = originZ;
    // Uses the total size, so layout must come first; a side without length gets scale 0 instead
    // of a division by zero.
    texelsPerUnitX_ = sizeX > 0.0f ? float(totalWidth_) / sizeX : 0.0f;
    texelsPerUnitZ_ = sizeZ > 0.0f ? float(totalHeight_) / sizeZ : 0.0f;
    bottom_ = bottom;
}

ImageBuffer* RainHeightImages::image(int32_t i, int32_t j)
{
    if (i < 0 || j < 0 || i >= segmentsX_ || j >= segmentsZ_)
        return nullptr;
    std::unique_ptr<ImageBuffer>& slot = images_[size_t(i) + size_t(j) * size_t(segmentsX_)];
    if (!slot) {
        slot = std::make_unique<ImageBuffer>();
        slot->setSize(true, segmentHeight_, segmentWidth_);
    }
    return slot.get();
}

const ImageBuffer* RainHeightImages::findImage(int32_t i, int32_t j) const
{
    if (i < 0 || j < 0 || i >= segmentsX_ || j >= segmentsZ_)
        return nullptr;
    return images_[size_t(i) + size_t(j) * size_t(segmentsX_)].get();
}

void RainHeightImages::clear()
{
    images_.clear();
    images_.resize(size_t(segmentsX_) * size_t(segmentsZ_));
}

float RainHeightImages::heightAt(float x, float z) const
{
    const float a = (x - originX_) * texelsPerUnitX_;
    const float b = (z - originZ_) * texelsPerUnitZ_;
    // The negated test also turns NaN away. Before layout the totals are 0, so the divisions below
    // are not reached with a zero segment size.
    if (!(a >= 0.0f && a < float(totalWidth_) && b >= 0.0f && b < float(totalHeight_)))
        return kNoGround;
    const int32_t column = int32_t(a), row = int32_t(b);
    const ImageBuffer* image = findImage(column / segmentWidth_, row / segmentHeight_);
    if (!image || image->bytesPerPixel() != 4 || image->width() != segmentWidth_ ||
        image->height() != segmentHeight_)
        return kNoGround;
    const uint8_t* pixel = image->pixels() + size_t(row % segmentHeight_) * size_t(image->rowBytes()) +
                           size_t(column % segmentWidth_) * 4u;
    if (pixel[3] == 0)
        return kNoGround;
    // The lowest digit comes first in memory: bytes 3, 2, 1 give (1 * 255 + 2) * 255 + 3 = 65538,
    // a height 65.538 above the base.
    const double thousandths = (double(pixel[2]) * 255.0 + double(pixel[1])) * 255.0 + double(pixel[0]);
    return float(thousandths * 0.001 + double(bottom_));
}

} // namespace qm
