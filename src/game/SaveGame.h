#pragma once

#include "core/session/LoadingSession.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;
class ObjectRepository;
class Scene;
class TimerCore;

class SaveGame : public LoadingSession {
public:
    // Bit 0 of the flags word: a load runs; bit 0x2: a queued script call runs.
    static constexpr uint32_t kLoading = 0x1;

    void updateProgress(int32_t stage, float fraction) override;
    std::recursive_mutex& loaderLock() override;

    // What the engine uses of the session. Seam until the game session is built: no
    // scene is ever loaded, and its part of a save is empty.
    // The object whose id stands at the current index of the scene list, or null.
    Scene* currentScene() const;
    int32_t sceneCount() const { return int32_t(sceneIds_.size()); }
    int32_t currentSceneIndex() const { return currentIndex_; }
    // Destroys the scenes, resets the game's timers and releases every object left.
    bool finalizeScenes(TimerCore& globalTimers, ObjectRepository& objects, std::recursive_mutex& soundLock);
    int32_t writeState(DataStream& stream);
    int32_t readState(DataStream& stream);
    void startProgress() {}
    bool restoreRenderData() { return true; }

    const std::string& gameId() const { return gameId_; }
    void setGameId(std::string_view id) { gameId_ = id; }
    const std::string& sceneName() const { return sceneName_; }

    uint32_t flags = 0;

private:
    std::recursive_mutex loaderLock_;
    std::vector<int32_t> sceneIds_;
    int32_t currentIndex_ = -1;
    std::string gameId_ = "undefined";
    std::string sceneName_ = "mainmenu";
};

} // namespace qm
