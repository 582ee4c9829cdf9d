/*
 * Fills one shared settings value from the "tracker" category of an ini file and hands it out by
 * const reference. A read works on a local copy that begins with the struct's defaults, takes over
 * the keys that have a value, and replaces the shared value in one assignment at the end. Until
 * the first read, callers see the defaults.
 */
#include "model/TrackerSettings.h"

#include "core/config/IniFile.h"

#include <string>

namespace qm {
namespace {

TrackerSettings g_settings;

void readNumber(IniFile& config, const std::string& key, float& out)
{
    const IniVariable& v = config.category("tracker").variable(key.c_str());
    // Without a value, out stays as the caller set it, which is how the defaults survive.
    if (v.hasValue())
        out = v.getFloat(out);
}

void readVector(IniFile& config, const char* key, Vector3& out)
{
    readNumber(config, std::string(key) + ".x", out.x);
    readNumber(config, std::string(key) + ".y", out.y);
    readNumber(config, std::string(key) + ".z", out.z);
}

} // namespace

const TrackerSettings& trackerSettings()
{
    return g_settings;
}

void readTrackerSettings(IniFile& config)
{
    // Begins from the defaults, not from g_settings, so a key removed between two reads returns to
    // its default.
    TrackerSettings s;
    const struct {
        const char* key;
        Vector3 TrackerSettings::*field;
    } vectors[] = {{"AmpX", &TrackerSettings::ampX}, {"AmpY", &TrackerSettings::ampY},
        {"PhaseX", &TrackerSettings::phaseX}, {"PhaseY", &TrackerSettings::phaseY},
        {"fAmpX", &TrackerSettings::fAmpX}, {"fLimX", &TrackerSettings::fLimX}, {"fAmpY", &TrackerSettings::fAmpY},
        {"fLimY", &TrackerSettings::fLimY}, {"fPhaseX", &TrackerSettings::fPhaseX},
        {"fPhaseY", &TrackerSettings::fPhaseY}, {"head_AmpX", &TrackerSettings::headAmpX},
        {"head_PhaseX", &TrackerSettings::headPhaseX}, {"head_AmpY", &TrackerSettings::headAmpY},
        {"head_PhaseY", &TrackerSettings::headPhaseY}};
    for (const auto& v : vectors)
        readVector(config, v.key, s.*v.field);
    readNumber(config, "angle_limit", s.angleLimit);
    readNumber(config, "min_hands_distance", s.minHandsDistance);
    readNumber(config, "max_hands_distance", s.maxHandsDistance);
    g_settings = s;
}

} // namespace qm
