#pragma once

#include <string>

namespace qm {

class IniFile;

// The debug model name, read at start from debug/debug_model_name.
const std::string& debugModelName();
void readDebugModelName(IniFile& config);

} // namespace qm

namespace qm {

// What every model object reads of the configuration: character/interest_distance and the
// action section.
struct ModelObjectSettings {
    float interestDistance = 4.0f;
    float maxRange3d = 0.0f;
    float minRange3d = 0.0f;
    float minRange2d = 0.0f;
    float maxRange2d = 0.0f;
    float minSize2d = 8.0f;
};

const ModelObjectSettings& modelObjectSettings();
void readModelObjectSettings(IniFile& config);

} // namespace qm
