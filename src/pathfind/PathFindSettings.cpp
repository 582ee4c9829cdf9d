/*
 * Builds path settings from the "pathfind" section of a shared config, starting from the struct's
 * defaults. setPathFindConfig has to come first; without a config the defaults are returned
 * unchanged.
 */
#include "pathfind/PathFindSettings.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"

namespace qm {

namespace {

IniFile* g_config = nullptr;

// A value below the lowest is replaced by the fallback, not raised: with lowest 1 and fallback 4,
// a configured 0 gives 4.
int32_t readCount(IniCategory& section, const char* key, int32_t fallback, int32_t lowest)
{
    const int32_t value = section.variable(key).getInt(fallback);
    if (value >= lowest)
        return value;
    Log::warning("Invalid path finding setting [%s]: %i, default %i used", key, value, fallback);
    return fallback;
}

} // namespace

void setPathFindConfig(IniFile* config)
{
    // Only the pointer is kept, so the config must outlive every later read of the settings.
    g_config = config;
}

PathFindSettings readPathFindSettings()
{
    PathFindSettings s;
    if (!g_config)
        return s;
    IniCategory& section = g_config->category("pathfind");
    // At least 1, because the route code divides by it.
    s.details = readCount(section, "path_details", s.details, 1);
    const float coeff = section.variable("path_weight_coeff").getFloat(s.weightCoeff);
    // A NaN fails this test too and keeps the default.
    if (coeff >= 0.0f)
        s.weightCoeff = coeff;
    else
        Log::warning("Invalid path finding setting [%s]: %f, default %f used", "path_weight_coeff", double(coeff),
                     double(s.weightCoeff));
    s.weightLength = readCount(section, "path_weight_length", s.weightLength, 1);
    s.lockLookup = readCount(section, "path_lock_lookup", s.lockLookup, 0);
    s.eyeLookup = readCount(section, "path_eye_lookup", s.eyeLookup, 0);
    s.headLookup = readCount(section, "path_head_lookup", s.headLookup, 0);
    s.obstaclesLookup = readCount(section, "path_obtacles_lookup", s.obstaclesLookup, 0);
    return s;
}

} // namespace qm
