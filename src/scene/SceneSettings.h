#pragma once

#include <string>

namespace qm {

class IniFile;

// The scene settings read at start. Seam: the values whose defaults are known;
// the grid keys come with the grids.
struct SceneSettings {
    float fixedPipelineDiffuseMultiplier = 1.5f;
    std::string debugLightName;
    std::string debugParticleName;
    std::string debugSpriteName = "c01";
    // Seconds of game time between two updates of the walk grid's obstacles, and the height up
    // to which physics bodies block cells.
    float gridUpdatePeriod = 1.0f;
    float gridObstaclesHeight = 1.8f;
};
const SceneSettings& sceneSettings();

void readFixedPipelineDiffuseMultiplier(IniFile& config);
void readGridSettings(IniFile& config);
void readDebugLightName(IniFile& config);
void readDebugParticleName(IniFile& config);
void readDebugSpriteName(IniFile& config);

} // namespace qm
