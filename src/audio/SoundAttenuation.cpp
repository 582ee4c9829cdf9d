/*
 * Turns a distance into a gain and a percent into a buffer level, and reads the limits of the
 * distance curve from the configuration.
 */
#include "audio/SoundAttenuation.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"

#include <cmath>

namespace qm {

float SoundAttenuation::gain(float distance) const
{
    // At or below the start of the curve the logarithm would be of zero or less.
    if (!(distance > minDistance))
        return 1.0f;
    const float t = (distance - minDistance) / (maxDistance - minDistance);
    // With distances 0 to 100, 50 gives about 0.69 and 100 gives 0. Results below minValue become
    // silence, those above maxValue full gain.
    const float g = -std::log(t);
    if (!(g >= minValue))
        return 0.0f;
    return g > maxValue ? 1.0f : g;
}

void readSoundAttenuation(IniFile& config, SoundAttenuation& attenuation)
{
    IniCategory& category = config.category("sound");
    const float minDistance = category.variable("atten_min_sound_distance").getFloat(attenuation.minDistance);
    const float maxDistance = category.variable("atten_max_sound_distance").getFloat(attenuation.maxDistance);
    attenuation.minValue = category.variable("atten_min_sound_value").getFloat(attenuation.minValue);
    attenuation.maxValue = category.variable("atten_max_sound_value").getFloat(attenuation.maxValue);
    // The distances are checked as a pair before either is stored, because gain divides by their
    // difference; the two value limits are kept regardless.
    if (!(maxDistance > minDistance)) {
        Log::error("Sound attenuation distances ignored: max %.2f is not above min %.2f", double(maxDistance),
                   double(minDistance));
        return;
    }
    attenuation.minDistance = minDistance;
    attenuation.maxDistance = maxDistance;
}

int32_t decibelsFromPercent(float percent)
{
    if (!(percent > 0.0f))
        return -10000;
    // Each halving takes off 1000: 50 percent gives -1000, 25 gives -2000. Below about 0.1 percent
    // the result stays at the floor.
    const double db = std::trunc(1000.0 * std::log2(double(percent) / 100.0));
    return db < -10000.0 ? -10000 : int32_t(db);
}

} // namespace qm
