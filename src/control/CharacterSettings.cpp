/*
 * Keeps two groups of tuning values in static storage and fills them from the "character" section
 * of the configuration. The accessors hand out const references to the same objects, so a later
 * read shows through references already held. Until a read function has run they give the defaults
 * of the structs.
 */
#include "control/CharacterSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

CompanionSettings g_companion;
CharacterSettings g_character;

} // namespace

const CompanionSettings& companionSettings()
{
    return g_companion;
}

const CharacterSettings& characterSettings()
{
    return g_character;
}

void readCompanionSettings(IniFile& config)
{
    IniCategory& character = config.category("character");
    g_companion.maxSinAngle = character.variable("max_sinangle_companion").getFloat(0.1f);
    g_companion.runDistanceCoefficient = character.variable("distance_run_companion_coeff").getFloat(1.5f);
    g_companion.updatePeriod = character.variable("companion_update_period").getFloat(2.0f);
}

void readCharacterSettings(IniFile& config)
{
    IniCategory& c = config.category("character");
    // A fresh struct supplies the fallbacks, not g_character: on a second read, a key without a
    // value goes back to its default and does not keep the earlier setting.
    const CharacterSettings d;
    g_character.angularStay = c.variable("angular_stay").getFloat(d.angularStay);
    g_character.angularStayRun = c.variable("angular_stay_run").getFloat(d.angularStayRun);
    g_character.angularWalk = c.variable("angular_walk").getFloat(d.angularWalk);
    g_character.angularRun = c.variable("angular_run").getFloat(d.angularRun);
    g_character.distanceNear = c.variable("distance_near").getFloat(d.distanceNear);
    g_character.distanceClose = c.variable("distance_close").getFloat(d.distanceClose);
    g_character.distanceSkip = c.variable("distance_skip").getFloat(d.distanceSkip);
    g_character.firstAnglePrecision = c.variable("first_angle_precision").getFloat(d.firstAnglePrecision);
}

} // namespace qm
