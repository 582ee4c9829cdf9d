#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class KzPose_Volume;
class ScriptVariable;

// One ambient sound a zone or a sprite element asks for: the sound's name, its channel, whether
// it starts at a random offset (timed) or is only kept when it already plays (held).
struct AmbientSoundSpec {
    static constexpr const char* kSoundPrefix = "auto#amb@snd=";
    static constexpr size_t kNameLimit = 127;

    std::string name;
    int32_t channel = 2;
    bool timed = false;
    bool held = false;
    float delay = 0.0f;
    ScriptVariable* variable = nullptr;

    // "#" and a channel prefix ("music:") come off the name; a delay text "min;max" sets a random
    // start offset between the two.
    static AmbientSoundSpec parse(std::string_view name, ScriptVariable* variable, std::string_view delayText);
};

// A zone volume of the waypoint data: its name (with its "sound:" prefix) and its shape.
struct AmbientZoneVolume {
    std::string name;
    const KzPose_Volume* volume = nullptr;
};

class AmbientZones {
public:
    // The zone whose floor lies least below the point (at least -0.1, a later volume winning a
    // tie) among the "sound:" volumes; "default" when the point stands in none.
    static std::string zoneAt(const std::vector<AmbientZoneVolume>& volumes, float x, float y, float z);
    // The specs of the variable at a path of the globals: one text value, or an array whose
    // children name the sounds ("enabled>" + name false switches one off). The start flag lets a
    // single timed sound start and is then cleared.
    static void collect(std::vector<AmbientSoundSpec>& out, ScriptVariable* globals, const std::string& path,
                        bool& start);
};

} // namespace qm
