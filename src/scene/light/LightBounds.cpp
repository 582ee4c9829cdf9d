/*
 * Judges loaded light values against fixed limits and names the first kind of value that fails, or
 * gives null when all pass. Colours are tested before poses and sizes, so a light with several bad
 * values is reported for its colour.
 */
#include "scene/light/LightBounds.h"

#include "scene/LightSet.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/KzLight_DIRECT.h"
#include "scene/light/KzLight_POINT.h"

#include <cmath>

namespace qm {
namespace {

bool within(float v, float low, float high)
{
    return v >= low && v <= high; // false for NaN
}

bool sizeWithin(float size)
{
    return within(size, kMinLightSize, kMaxLightSize);
}

} // namespace

bool lightColourWithin(const Vector3& c)
{
    return within(c.x, 0.0f, kMaxLightColour) && within(c.y, 0.0f, kMaxLightColour) &&
           within(c.z, 0.0f, kMaxLightColour);
}

const char* lightOutOfRange(const KzLight& light)
{
    if (!lightColourWithin(light.colour))
        return "colour";
    if (!withinScene(light.basePose) || !withinScene(light.pose()))
        return "pose";
    // Tests the stored radius rather than size(), which doubles at details level 0: a radius of
    // 60000 is allowed, though size() would give 120000 and exceed the limit.
    if (const auto* point = dynamic_cast<const KzLight_POINT*>(&light))
        return sizeWithin(point->radius()) ? nullptr : "radius";
    if (const auto* direct = dynamic_cast<const KzLight_DIRECT*>(&light)) {
        if (!sizeWithin(direct->radius()))
            return "radius";
        return sizeWithin(direct->distance()) ? nullptr : "distance";
    }
    // A light of neither kind passes on colour and poses alone.
    return nullptr;
}

const char* lightSetOutOfRange(const LightSet& set)
{
    for (const LightSetColours* colours : {&set.exterior, &set.interior})
        for (const Vector3& c : colours->colour)
            if (!lightColourWithin(c))
                return "colour";
    if (!lightColourWithin(set.shadowColour))
        return "colour";
    for (float v : {set.shadowPower, set.shadowDensity, set.shadowLength, set.shadowSoftness})
        if (!within(v, 0.0f, kMaxLightSetValue))
            return "shadow";
    return nullptr;
}

} // namespace qm
