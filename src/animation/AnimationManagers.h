#pragma once

#include <memory>

namespace qm {

class AnimationDataManager;
class AnimationFileList;
struct ResourceContext;

// The animation databases, owned by the engine. The lip-sync, bone-map and rules
// databases join the skeletal animations here as they are built.
class AnimationManagers {
public:
    explicit AnimationManagers(ResourceContext& context);
    ~AnimationManagers();
    AnimationManagers(const AnimationManagers&) = delete;
    AnimationManagers& operator=(const AnimationManagers&) = delete;

    // The bone-map and rules databases initialise here; then the tracker settings are read.
    bool readTrackerSettings();
    // The engine release: the animation data (deallocate all, then release all),
    // then the other databases.
    void release();

    AnimationDataManager& animations() { return *animations_; }
    // The script object "animations".
    AnimationFileList& files() { return *files_; }

private:
    std::unique_ptr<AnimationDataManager> animations_;
    std::unique_ptr<AnimationFileList> files_;
    bool initialized_ = false;
};

} // namespace qm
