/*
 * Cuts a shadow texture into square tiles of falling size and hands them out one at a time. A
 * layout from build stays until the next build or clear; in between, take marks tiles as used and
 * freeAll makes them available again. Because take searches in layout order, earlier callers get
 * the larger tiles.
 */
#include "scene/shadow/ShadowTileAtlas.h"

#include <algorithm>

namespace qm {

void ShadowTileAtlas::atlasSize(const ShadowSettings& settings, int32_t quality, bool soft, int32_t& width,
                                int32_t& height)
{
    width = settings.textureMaxWidth;
    height = settings.textureMaxHeight;
    const int32_t halvings = quality == 0 ? 2 : quality == 1 ? 1 : 0;
    width >>= halvings;
    height >>= halvings;
    // The cap comes after the halving: with the default settings 4096 becomes 1024 at quality 0
    // either way, but at quality 2 only through this cap.
    if (soft) {
        width = std::min(width, settings.softTextureMax);
        height = std::min(height, settings.softTextureMax);
    }
}

void ShadowTileAtlas::build(int32_t width, int32_t height, int32_t textureWidth, int32_t minItem)
{
    width_ = width;
    height_ = height;
    tiles_.clear();
    if (width <= 0 || height <= 0)
        return;
    // The setting is user-editable: at 0 the halving below would never end.
    minItem = std::max(minItem, 1);
    const float w0 = float(width);
    const float h0 = float(height);
    int32_t x = 0;
    int32_t w = textureWidth;
    int32_t c = w / 2;
    float scale = 2.0f;
    while (c >= minItem) {
        // The smallest level takes all the width that is left. For a 1024 square and minItem 256,
        // level one puts two 512 tiles in the left half and level two puts eight 256 tiles in the
        // whole right half.
        const int32_t levelWidth = c == minItem ? w : w / 2;
        int32_t index = 0;
        for (int32_t column = x; column + c <= x + levelWidth; column += c)
            for (int32_t row = 0; row + c <= height; row += c)
                tiles_.push_back({false, c, index++, float(column) / w0, float(row) / h0, float(c) / w0,
                                  float(c) / h0, scale});
        x += w / 2;
        w /= 2;
        c /= 2;
        scale *= 2.0f;
    }
}

void ShadowTileAtlas::freeAll()
{
    for (ShadowTile& tile : tiles_)
        tile.used = false;
}

const ShadowTile* ShadowTileAtlas::take()
{
    for (ShadowTile& tile : tiles_)
        if (!tile.used) {
            tile.used = true;
            // The pointer leads into the vector, so it is valid only until the next build or
            // clear.
            return &tile;
        }
    return nullptr;
}

} // namespace qm
