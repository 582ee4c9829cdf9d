/*
 * Reads settings from an in-memory configuration and checks what comes out for given, malformed
 * and absent keys. Character settings sit in one shared object that a new read refills, while boat
 * settings are handed back to the caller.
 */
#include "control/BoatSettings.h"
#include "control/CharacterSettings.h"
#include "core/config/IniFile.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CharacterSettingsTest, WalkingAndTurningKeysTakeTheirValuesOrDefaults)
{
    IniFile config;
    IniCategory& c = config.category("character");
    c.variable("angular_walk").setString("6.5");
    c.variable("distance_skip").setString("near");
    readCharacterSettings(config);
    const CharacterSettings& s = characterSettings();
    EXPECT_EQ(s.angularWalk, 6.5f);
    EXPECT_EQ(s.distanceSkip, -12345.0f) << "malformed text reads as the parser's failure value";
    EXPECT_EQ(s.angularStay, 3.0f);
    EXPECT_EQ(s.angularStayRun, 7.0f);
    EXPECT_EQ(s.angularRun, 10.0f);
    EXPECT_EQ(s.distanceNear, 1.2f);
    EXPECT_EQ(s.distanceClose, 0.15f);
    EXPECT_EQ(s.firstAnglePrecision, 30.0f);
    // An empty configuration must bring the default back over the -12345 stored above. It also
    // leaves default values in the shared settings for whatever test runs next.
    IniFile defaults;
    readCharacterSettings(defaults);
    EXPECT_EQ(characterSettings().distanceSkip, 0.25f);
}

TEST(CharacterSettingsTest, BoatsWithoutAnEngineTakeTheDefaults)
{
    const BoatSettings s = readBoatSettings();
    EXPECT_EQ(s.distanceNear, 1.5f);
    EXPECT_EQ(s.firstAnglePrecision, 15.0f);
    EXPECT_EQ(s.swimPower, 0.5f);
    EXPECT_EQ(s.swimNearPower, 0.25f);
    EXPECT_EQ(s.stayTorquePower, 4.0f);
}

} // namespace
} // namespace qm
