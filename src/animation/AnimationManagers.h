#pragma once

namespace qm {

// The animation databases, owned by the engine.
// Seam: no databases; reading the tracker settings succeeds.
class AnimationManagers {
public:
    bool readTrackerSettings();
    // The engine release: the animation data (deallocate all, then release all),
    // then the three other databases.
    void release();

private:
    bool initialized_ = false;
};

} // namespace qm
