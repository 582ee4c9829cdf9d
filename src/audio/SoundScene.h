#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class Sound;

// What the sound system and its sounds use of the current scene, which sits above them:
// its sound lists and its waypoints. Main thread, under the sound lock.
class SoundScene {
public:
    virtual ~SoundScene() = default;

    // Re-applies the volume of every playing sound of the scene unless skip is set; false
    // when one of them failed.
    virtual bool refreshPlayingSounds(bool skip) = 0;
    // The scene's sound of that name (exact compare) on the channel, or null.
    virtual Sound* findSound(const char* name, int32_t channel) = 0;
    // The position of the scene's waypoint of that name; false when it has none.
    virtual bool findWaypoint(const char* name, Vector3& position) = 0;
};

} // namespace qm
