/*
 * Feeds one companion key with different texts and checks the parsed number, while the two
 * settings that are not given keep their defaults.
 */
#include "control/CharacterSettings.h"
#include "core/config/IniFile.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CompanionSettingsTest, ValuesDefaultsAndMalformedTexts)
{
    struct Case {
        const char* value;
        float expected;
    };
    // A null value leaves the key out altogether. A comma is accepted as the decimal sign, so
    // "3,5" reads as 3.5.
    for (const Case& c : {Case{nullptr, 1.5f}, Case{"", 1.5f}, Case{"2.25", 2.25f}, Case{"3,5", 3.5f},
                          Case{"fast", -12345.0f}}) {
        IniFile config;
        if (c.value)
            config.category("character").variable("distance_run_companion_coeff").setString(c.value);
        readCompanionSettings(config);
        EXPECT_EQ(companionSettings().runDistanceCoefficient, c.expected) << (c.value ? c.value : "absent");
        EXPECT_EQ(companionSettings().maxSinAngle, 0.1f);
        EXPECT_EQ(companionSettings().updatePeriod, 2.0f);
    }
    // The last case left -12345 in the shared settings, and this read replaces it with the default
    // for later tests.
    IniFile defaults;
    readCompanionSettings(defaults);
}

} // namespace
} // namespace qm
