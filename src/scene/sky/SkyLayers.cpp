/*
 * Picks the shader pair, textures, transforms and colours that draw the sky. An entry's three
 * layer colours are reduced to on/off switches by a near-black test, and the weather with those
 * switches selects one combination. Two-layer and three-layer results are made by widening a
 * smaller one, so they keep the slots already filled.
 */
#include "scene/sky/SkyLayers.h"

#include "scene/sky/Sky.h"
#include "scene/sky/SkyEntry.h"

namespace qm {

namespace {

constexpr SkyLayers::Transform kSky{3072.0f, false};
constexpr SkyLayers::Transform kClouds{1024.0f, true};
constexpr SkyLayers::Transform kStars{8096.0f, false};

SkyLayers one(const char* pixel, int32_t texture, SkyLayers::Transform t, SkyLayers::Colour c)
{
    SkyLayers l;
    l.vertexShader = "VS_OPS1";
    l.pixelShader = pixel;
    l.sampler0 = texture;
    l.count = 1;
    l.transforms[0] = t;
    l.colours[0] = c;
    return l;
}

SkyLayers two(const char* pixel, int32_t layer, SkyLayers::Transform t0, SkyLayers::Transform t1,
              SkyLayers::Colour c0, SkyLayers::Colour c1)
{
    SkyLayers l = one(pixel, Sky::SKY_MAIN, t0, c0);
    l.vertexShader = "VS_OPS2";
    l.sampler1 = layer;
    l.count = 2;
    l.transforms[1] = t1;
    l.colours[1] = c1;
    return l;
}

} // namespace

// The negated comparison makes a NaN component count as not black; a negative one counts as black.
bool SkyLayers::black(const SkyEntry& entry, int32_t first)
{
    for (int32_t i = first; i < first + 3; ++i)
        if (!(entry[i] < 0.0001f))
            return false;
    return true;
}

SkyLayers SkyLayers::choose(uint32_t weather, bool stars, bool sky, bool clouds)
{
    // Rain ignores the switches, so it is chosen even with a black clouds colour.
    if (weather == 2)
        return one("PS_OPS_RGB1", Sky::SKY_RAIN, kClouds, CLOUDS);
    const bool layered = weather == 1 || weather == 3;
    // With every switch off this still picks the sky layer, so count is at least 1.
    if (!stars && (!layered || !clouds))
        return one("PS_OPS_RGB1", Sky::SKY_MAIN, kSky, SKY);
    if (stars && !sky && (!layered || !clouds))
        return one("PS_OPS_A1", Sky::SKY_MAIN, kStars, STARS);
    if (!layered)
        return two("PS_OPS_RGB1_ADD_A2", Sky::SKY_MAIN, kSky, kStars, SKY, STARS);
    const int32_t layer = weather == 1 ? Sky::SKY_CLOUDS : Sky::SKY_FOG;
    if (!stars && sky)
        return two("PS_OPS_RGB1_LERP_RGB2", layer, kSky, kClouds, SKY, CLOUDS);
    if (stars && !sky)
        return two("PS_OPS_A1_LERP_RGB2", layer, kStars, kClouds, STARS, CLOUDS);
    // Left here are stars and sky together, whatever clouds is, and clouds alone: weather 1 with
    // just clouds on takes all three layers.
    SkyLayers l = two("PS_OPS_RGB1_ADD_A2_LERP_RGB3", layer, kSky, kStars, SKY, STARS);
    l.vertexShader = "VS_OPS3";
    l.count = 3;
    l.transforms[2] = kClouds;
    l.colours[2] = CLOUDS;
    return l;
}

SkyLayers SkyLayers::choose(uint32_t weather, const SkyEntry& entry)
{
    return choose(weather, !black(entry, SkyEntry::STARS_COLOR), !black(entry, SkyEntry::SKY_COLOR),
                  !black(entry, SkyEntry::CLOUDS_COLOR));
}

} // namespace qm
