/*
 * Holds the one shared copy of the debug names and fills it from the configuration.
 */
#include "animation/AnimationSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

AnimationDebugSettings g_debug;

} // namespace

const AnimationDebugSettings& animationDebugSettings()
{
    return g_debug;
}

void readDebugAnimationSettings(IniFile& config)
{
    IniCategory& debug = config.category("debug");
    const IniVariable& animation = debug.variable("debug_animation_name");
    const IniVariable& bone = debug.variable("debug_bone_name");
    // A missing value writes the default back, so a name from an earlier read does not linger.
    g_debug.animationName = animation.hasValue() ? animation.value() : "mirrick.mosquito";
    g_debug.boneName = bone.hasValue() ? bone.value() : "root";
}

} // namespace qm
