#pragma once

namespace qm {

class IniFile;

// The character settings read at start (section "character").
// Seam: the companion values; the walking and turning keys come with the controllers.
struct CompanionSettings {
    float maxSinAngle = 0.1f;
    float runDistanceCoefficient = 1.5f;
    float updatePeriod = 2.0f;
};
const CompanionSettings& companionSettings();

void readCompanionSettings(IniFile& config);
void readCharacterSettings(IniFile& config);

} // namespace qm
