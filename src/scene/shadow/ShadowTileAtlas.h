#pragma once

#include <cstdint>
#include <vector>

namespace qm {

// One square of the shadow texture, in texels and in texture coordinates.
struct ShadowTile {
    bool used = false;
    int32_t size = 0;
    int32_t index = 0;
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float levelScale = 2.0f;
};

// The "shadow" configuration section.
struct ShadowSettings {
    bool blurDisable = false;
    float blurOffset = 2.5f;
    int32_t textureMinSize = 256;
    int32_t textureMinItem = 256;
    int32_t textureMaxWidth = 4096;
    int32_t textureMaxHeight = 4096;
    int32_t softTextureMax = 1024;
};

// The shadow texture cut into tiles: the first half of its width holds the largest tiles, each
// following level half the width of the one before with tiles half the size.
class ShadowTileAtlas {
public:
    // The atlas size: halved once at video quality 1, twice at 0; capped with soft shadows.
    static void atlasSize(const ShadowSettings& settings, int32_t quality, bool soft, int32_t& width,
                          int32_t& height);

    // Lays out the tiles over an atlas of width x height for a texture textureWidth wide. A smallest
    // tile below 1 counts as 1.
    void build(int32_t width, int32_t height, int32_t textureWidth, int32_t minItem);
    void clear() { tiles_.clear(); }
    void freeAll();
    // The first free tile, now used; null when none is left.
    const ShadowTile* take();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const std::vector<ShadowTile>& tiles() const { return tiles_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<ShadowTile> tiles_;
};

} // namespace qm
