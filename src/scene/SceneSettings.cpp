/*
 * Holds one settings object for the whole program: the read functions fill it from the config and
 * sceneSettings() hands it out as a const reference. Until a reader has run, its fields keep the
 * struct's defaults. The numeric fallbacks repeat those defaults (1.5, 1.0 and 1.8), so change
 * both together.
 */
#include "scene/SceneSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

SceneSettings g_scene;

// Returns a string of its own, so the result does not depend on the config staying alive.
std::string textOr(IniFile& config, const char* section, const char* key, const char* fallback)
{
    const IniVariable& v = config.category(section).variable(key);
    return v.hasValue() ? v.value() : fallback;
}

} // namespace

const SceneSettings& sceneSettings()
{
    return g_scene;
}

void readFixedPipelineDiffuseMultiplier(IniFile& config)
{
    g_scene.fixedPipelineDiffuseMultiplier = config.category("render").variable("fpp_diffuse_mult").getFloat(1.5f);
}

void readGridSettings(IniFile& config)
{
    IniCategory& grid = config.category("grid");
    g_scene.gridUpdatePeriod = grid.variable("grid_update_period").getFloat(1.0f);
    g_scene.gridObstaclesHeight = grid.variable("render_grid_obstacles_height").getFloat(1.8f);
}

void readDebugLightName(IniFile& config)
{
    g_scene.debugLightName = textOr(config, "debug", "debug_light_name", "");
}

void readDebugParticleName(IniFile& config)
{
    g_scene.debugParticleName = textOr(config, "debug", "debug_particle_name", "");
}

void readDebugSpriteName(IniFile& config)
{
    g_scene.debugSpriteName = textOr(config, "debug", "debug_sprite_name", "c01");
}

} // namespace qm
