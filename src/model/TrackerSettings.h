#pragma once

#include "core/math/Vector3.h"

namespace qm {

class IniFile;

// The "tracker" configuration: the wave motion of tracked bones, the free-look motion and
// its limits, the head's motion, the turn limit (a fraction of pi) and the hand distances.
struct TrackerSettings {
    Vector3 ampX{0.1f, 0.05f, 0.01f};
    Vector3 ampY{0.5f, 0.1f, 0.05f};
    Vector3 phaseX{2.0f, 8.0f, 16.0f};
    Vector3 phaseY{1.0f, 3.0f, 8.0f};
    Vector3 fAmpX{0.5f, 0.5f, 1.0f};
    Vector3 fLimX{-1.0f, 1.0f, 0.0f};
    Vector3 fAmpY{1.0f, 0.5f, 1.0f};
    Vector3 fLimY{-1.5f, 1.5f, 0.0f};
    Vector3 fPhaseX{0.2f, 1.0f, 2.0f};
    Vector3 fPhaseY{0.1f, 1.0f, 1.5f};
    Vector3 headAmpX{0.05f, -0.05f, 0.04f};
    Vector3 headPhaseX{-0.8f, -2.0f, 2.0f};
    Vector3 headAmpY{0.05f, -0.05f, 0.04f};
    Vector3 headPhaseY{3.0f, -2.0f, 2.5f};
    float angleLimit = 0.3f;
    float minHandsDistance = 0.1f;
    float maxHandsDistance = 0.3f;
};

const TrackerSettings& trackerSettings();
// Absent keys keep their defaults.
void readTrackerSettings(IniFile& config);

} // namespace qm
