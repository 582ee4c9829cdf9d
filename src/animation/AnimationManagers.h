#pragma once

#include <memory>

namespace qm {

class AnimCtrlRulesManager;
class AnimationTrackerMapManager;
class AnimationDataManager;
class IniFile;
class AnimationFileList;
class MorphDataManager;
class MorphFileList;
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
    // Without a configuration the settings keep their defaults.
    bool readTrackerSettings(IniFile* config = nullptr);
    // The engine release: the animation data (deallocate all, then release all),
    // then the other databases.
    void release();

    AnimationDataManager& animations() { return *animations_; }
    // The script object "animations".
    AnimationFileList& files() { return *files_; }
    MorphDataManager& morphs() { return *morphs_; }
    // The script object "morphs".
    MorphFileList& morphFiles() { return *morphFiles_; }
    AnimCtrlRulesManager& rules() { return *rules_; }
    AnimationTrackerMapManager& trackerMaps() { return *maps_; }

private:
    std::unique_ptr<AnimationDataManager> animations_;
    std::unique_ptr<AnimationFileList> files_;
    std::unique_ptr<MorphDataManager> morphs_;
    std::unique_ptr<MorphFileList> morphFiles_;
    std::unique_ptr<AnimCtrlRulesManager> rules_;
    std::unique_ptr<AnimationTrackerMapManager> maps_;
    bool initialized_ = false;
};

} // namespace qm
