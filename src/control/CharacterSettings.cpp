#include "control/CharacterSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

CompanionSettings g_companion;

} // namespace

const CompanionSettings& companionSettings()
{
    return g_companion;
}

void readCompanionSettings(IniFile& config)
{
    IniCategory& character = config.category("character");
    g_companion.maxSinAngle = character.variable("max_sinangle_companion").getFloat(0.1f);
    g_companion.runDistanceCoefficient = character.variable("distance_run_companion_coeff").getFloat(1.5f);
    g_companion.updatePeriod = character.variable("companion_update_period").getFloat(2.0f);
}

void readCharacterSettings(IniFile&) {}

} // namespace qm
