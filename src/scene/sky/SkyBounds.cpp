/*
 * Decides which values a sky entry may hold and names the key a value belongs to. An entry is
 * walked value by value; each index is first classed as a colour, the cloud speed or something
 * else, and that class picks the limits.
 */
#include "scene/sky/SkyBounds.h"

#include "scene/sky/SkyEntry.h"

namespace qm {
namespace {

bool within(float v, float low, float high)
{
    return v >= low && v <= high; // false for NaN
}

bool isColour(int32_t index)
{
    // The second range runs over the sky, stars and clouds colours in one go.
    return (index >= SkyEntry::HORIZON_COLOR && index < SkyEntry::FOG_TIME) ||
           (index >= SkyEntry::SKY_COLOR && index < SkyEntry::CLOUDS_SPEED);
}

} // namespace

const char* skyValueKey(int32_t index)
{
    // The tests depend on the index constants rising in this order, as each one assumes that the
    // earlier ones failed.
    if (index < SkyEntry::BLOOM)
        return "deph";
    if (index < SkyEntry::HORIZON_COLOR)
        return "bloom";
    if (index < SkyEntry::FOG_TIME)
        return "horizontcolor";
    if (index < SkyEntry::SKY_FOG)
        return "fogtime";
    if (index == SkyEntry::SKY_FOG)
        return "skyfog";
    if (index < SkyEntry::STARS_COLOR)
        return "skycolor";
    if (index < SkyEntry::CLOUDS_COLOR)
        return "starscolor";
    if (index < SkyEntry::CLOUDS_SPEED)
        return "cloudscolor";
    return "cloudsspeed";
}

bool skyValueWithin(int32_t index, float v)
{
    // The same number can pass or fail by its index: 12 is too much for a colour, whose limit is
    // 10, but fine for a fog distance.
    if (isColour(index))
        return within(v, 0.0f, kMaxSkyColour);
    if (index == SkyEntry::CLOUDS_SPEED)
        return within(v, -kMaxCloudSpeed, kMaxCloudSpeed);
    return within(v, -kMaxSkyValue, kMaxSkyValue);
}

int32_t skyEntryOutOfRange(const SkyEntry& entry)
{
    for (int32_t i = 0; i < SkyEntry::COUNT; ++i)
        if (!skyValueWithin(i, entry[i]))
            return i;
    return -1;
}

} // namespace qm
