#pragma once

#include <string>

namespace qm {

class IniFile;

// The debug animation and bone names, read at start from the section "debug".
struct AnimationDebugSettings {
    std::string animationName = "mirrick.mosquito";
    std::string boneName = "root";
};
const AnimationDebugSettings& animationDebugSettings();
void readDebugAnimationSettings(IniFile& config);

} // namespace qm
