#pragma once

namespace qm {

class IniFile;

// The character settings read at start (section "character").
struct CompanionSettings {
    float maxSinAngle = 0.1f;
    float runDistanceCoefficient = 1.5f;
    float updatePeriod = 2.0f;
};
const CompanionSettings& companionSettings();

// How characters walk and turn along their routes; angular speeds in radians per second,
// the precision in degrees.
struct CharacterSettings {
    float angularStay = 3.0f;
    float angularStayRun = 7.0f;
    float angularWalk = 5.0f;
    float angularRun = 10.0f;
    float distanceNear = 1.2f;
    float distanceClose = 0.15f;
    float distanceSkip = 0.25f;
    float firstAnglePrecision = 30.0f;
};
const CharacterSettings& characterSettings();

void readCompanionSettings(IniFile& config);
void readCharacterSettings(IniFile& config);

} // namespace qm
