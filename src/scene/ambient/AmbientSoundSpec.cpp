/*
 * Turns script variables into requests for ambient sounds and picks the zone a point stands in.
 * zoneAt gives a zone name from the waypoint volumes, and collect reads the variable at a path of
 * the globals and appends one spec for a text value or one per enabled child of an array. Both
 * forms go through parse, which takes the name apart and rolls the start delay.
 */
#include "scene/ambient/AmbientSoundSpec.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "script/ScriptVariable.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace {

constexpr const char* kChannels[4] = {"effect", "voice", "ambient", "music"};
constexpr std::string_view kZonePrefix = "sound:";
constexpr std::string_view kEnabledPrefix = "enabled>";

float number(std::string_view text)
{
    // Copied into a string because atof needs a terminated text and a view has no terminator. Text
    // that is no number gives 0.
    return float(std::atof(std::string(text).c_str()));
}

} // namespace

AmbientSoundSpec AmbientSoundSpec::parse(std::string_view name, ScriptVariable* variable, std::string_view delayText)
{
    AmbientSoundSpec spec;
    spec.variable = variable;
    // The cut to 127 characters comes before the prefixes are taken off, so they count towards the
    // limit.
    spec.name = std::string(name.substr(0, kNameLimit));
    if (!spec.name.empty() && spec.name[0] == '#') {
        spec.name.erase(0, 1);
        spec.timed = true;
    }
    // Runs after the "#" is gone, so "#music:wind" becomes the timed sound "wind" on channel 3.
    // One prefix at most is removed, and a name without one stays on channel 2.
    for (int32_t channel = 0; channel < 4; ++channel) {
        const std::string prefix = std::string(kChannels[channel]) + ":";
        if (spec.name.starts_with(prefix)) {
            spec.channel = channel;
            spec.name.erase(0, prefix.size());
            break;
        }
    }
    if (!delayText.empty()) {
        spec.timed = true;
        // For "2;6" a random value of 0.5 gives 2 + 0.5 * 4 = 4. Without a semicolon in the first
        // 128 characters both bounds are the same and the delay is fixed.
        const size_t split = delayText.substr(0, 128).find(';');
        const float low = number(delayText.substr(0, split));
        const float high = split == std::string_view::npos ? low : number(delayText.substr(split + 1));
        spec.delay = low + float(randomUnit()) * (high - low);
        // A bound beyond the float range would put the start nowhere: the sound starts at once.
        if (!std::isfinite(spec.delay))
            spec.delay = 0.0f;
    }
    return spec;
}

std::string AmbientZones::zoneAt(const std::vector<AmbientZoneVolume>& volumes, float x, float y, float z)
{
    std::string zone;
    // Serves as the upper limit too: heights over 1000 do not count. Of heights 3, 0.5 and -0.05
    // the last wins, as the smallest one not under -0.1.
    float best = 1000.0f;
    for (const AmbientZoneVolume& v : volumes) {
        if (!v.volume || !v.name.starts_with(kZonePrefix))
            continue;
        const float h = KzPose_Volume::heightAbove(*v.volume, {x, y, z}, -0.1f, 1000.0f);
        if (h >= -0.1f && h <= best) {
            best = h;
            zone = v.name.substr(kZonePrefix.size());
        }
    }
    return zone.empty() ? "default" : zone;
}

void AmbientZones::collect(std::vector<AmbientSoundSpec>& out, ScriptVariable* globals, const std::string& path,
                           bool& start)
{
    if (!globals) {
        Log::error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return;
    }
    // A path that is not there ends quietly and leaves the start flag set for a later call.
    if (!ScriptVariable::test(globals, path.c_str()))
        return;
    ScriptVariable* node = ScriptVariable::get(globals, path.c_str());
    if (!node)
        return;
    if (node->type() != SVT_ARRAY) {
        AmbientSoundSpec spec = AmbientSoundSpec::parse(node->toText(), node, {});
        // Must come before start is cleared. A single timed sound is held unless this is the
        // start; no delay text is passed, so only a "#" can make it timed.
        spec.held = spec.timed && !start;
        out.push_back(std::move(spec));
        start = false;
        return;
    }
    for (size_t i = 0; i < node->children().size(); ++i) {
        ScriptVariable& child = node->children()[i];
        std::string name = child.name();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name.starts_with(kEnabledPrefix))
            continue;
        // For the path "amb" and a child "Wind" this is "amb.enabled>wind". A missing switch
        // leaves the sound on; only one that reads as false skips it.
        const std::string switchPath = path + "." + std::string(kEnabledPrefix) + name;
        if (ScriptVariable::test(globals, switchPath.c_str()))
            if (ScriptVariable* enabled = ScriptVariable::get(globals, switchPath.c_str()); enabled && !enabled->toBoolean())
                continue;
        // The child's name is the sound and its text the delay. The spec keeps a pointer to the
        // child, so it must not be used once the array has changed or gone.
        out.push_back(AmbientSoundSpec::parse(name, &child, child.toText()));
    }
    // Cleared even when the array is empty or all its sounds are switched off.
    start = false;
}

} // namespace qm
