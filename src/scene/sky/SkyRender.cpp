// Drawing the sky on the dome: the shader path and the fixed-function path.
#include "scene/sky/Sky.h"

#include "scene/sky/SkyEntry.h"
#include "scene/sky/SkyLayers.h"
#include "scene/sky/SkyPainter.h"

#include <algorithm>

namespace qm {

namespace {

Vector3 colourAt(const SkyEntry& e, int32_t first)
{
    return {e[first], e[first + 1], e[first + 2]};
}

Vector3 layerColour(const SkyEntry& e, SkyLayers::Colour c)
{
    // Indexed by SkyLayers::Colour, so the order must stay SKY, STARS, CLOUDS.
    constexpr int32_t kFirst[] = {SkyEntry::SKY_COLOR, SkyEntry::STARS_COLOR, SkyEntry::CLOUDS_COLOR};
    return colourAt(e, kFirst[c]);
}

uint32_t packRgb(const Vector3& c)
{
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

} // namespace

// Without a current entry it returns false before the clear colour is touched; past that point the
// colour is set even if drawShaded() fails.
bool Sky::render(SkyPainter& painter)
{
    const SkyEntry* entry = currentEntry();
    if (!entry)
        return false;
    const SkyEntry& e = *entry;
    // At least 1, since the transform scales divide by it.
    const float w = float(std::max(1, painter.horizontalResolution()));
    const Vector3 horizon = colourAt(e, SkyEntry::HORIZON_COLOR);
    painter.setClearColour(packRgb(horizon));
    const SkyLayers layers = SkyLayers::choose(weather, e);
    SkyShadedDraw d;
    d.vertexShader = layers.vertexShader;
    d.pixelShader = layers.pixelShader;
    d.textures[0] = &texture(layers.sampler0);
    // One-layer choices leave sampler1 at -1, which must not reach texture().
    d.textures[1] = layers.sampler1 >= 0 ? &texture(layers.sampler1) : nullptr;
    d.layers = layers.count;
    for (int32_t i = 0; i < layers.count; ++i) {
        const SkyLayers::Transform& t = layers.transforms[size_t(i)];
        const float scale = t.numerator / w;
        // At 1024 pixels the sky layer's 3072 gives a scale of 3. The cloud phases move the clouds
        // layer alone; sky and stars keep offset 0.
        d.transforms[size_t(i)] = {scale, scale, t.scroll ? cloudPhaseU : 0.0f, t.scroll ? cloudPhaseV : 0.0f};
        const Vector3 c = layerColour(e, layers.colours[size_t(i)]);
        d.colours[size_t(i)] = {c.x, c.y, c.z, 1.0f};
    }
    currentTextureIndex = layers.sampler0;
    d.camera = painter.cameraPosition();
    d.fogDensity = e[SkyEntry::SKY_FOG];
    d.fogColour = horizon;
    return painter.drawShaded(d);
}

// Turns the shader path's layer choice into at most two passes, which is all SkyFixedDraw holds:
// sky, stars or both first, then the clouds or rain layer.
bool Sky::renderFixedFunction(SkyPainter& painter)
{
    const SkyEntry* entry = currentEntry();
    if (!entry)
        return false;
    const SkyEntry& e = *entry;
    const float w = float(std::max(1, painter.horizontalResolution()));
    const Vector3 horizon = colourAt(e, SkyEntry::HORIZON_COLOR);
    painter.setClearColour(packRgb(horizon));
    const SkyLayers layers = SkyLayers::choose(weather, e);
    // The numerators are twice those of the shader path: at 1024 pixels the sky scale is 6 here
    // and 3 there.
    const std::array<float, 3> m1{6144.0f / w, 0.0f, 0.0f};
    const std::array<float, 3> m2{16192.0f / w, 0.0f, 0.0f};
    const std::array<float, 3> m3{2048.0f / w, cloudPhaseU, cloudPhaseV};
    SkyFixedDraw d;
    auto add = [&](SkyFixedPass pass) { d.passes[size_t(d.count++)] = pass; };
    // choose() puts CLOUDS last whenever it uses it, so the last colour tells whether a layer pass
    // is needed; rain's single layer counts too.
    const bool layered = layers.colours[size_t(layers.count - 1)] == SkyLayers::CLOUDS;
    if (weather != 2) {
        SkyFixedPass first;
        first.texture = &texture(SKY_MAIN);
        if (layers.colours[0] == SkyLayers::STARS) {
            first.kind = SkyFixedPass::STARS;
            first.stage0 = m2;
            first.factor = layerColour(e, SkyLayers::STARS);
        } else {
            const bool stars = layers.count > 1 && layers.colours[1] == SkyLayers::STARS;
            first.kind = stars ? SkyFixedPass::SKY_AND_STARS : SkyFixedPass::SKY;
            first.stage0 = m1;
            first.stage1 = m2;
            first.factor = layerColour(e, SkyLayers::SKY);
            first.diffuse = layerColour(e, SkyLayers::STARS);
        }
        add(first);
    }
    if (layered) {
        SkyFixedPass layer;
        layer.kind = SkyFixedPass::LAYER;
        // Rain leaves sampler1 at -1, so its texture is named directly.
        layer.texture = &texture(weather == 2 ? SKY_RAIN : layers.sampler1);
        layer.stage0 = m3;
        layer.factor = layerColour(e, SkyLayers::CLOUDS);
        add(layer);
    }
    currentTextureIndex = weather == 2 ? SKY_RAIN : SKY_MAIN;
    d.camera = painter.cameraPosition();
    d.fogDensity = e[SkyEntry::SKY_FOG];
    d.fogColour = horizon;
    return painter.drawFixed(d);
}

} // namespace qm
