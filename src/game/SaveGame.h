#pragma once

#include "core/session/LoadingSession.h"
#include "scene/data/KzSceneDataInstance.h"
#include "script/ScriptReferable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;
class ObjectRepository;
class Scene;
class SessionHooks;
class TimerCore;
struct SceneContext;

// The game session: the scenes the running game has loaded and which of them is current.
class SaveGame : public LoadingSession, public ScriptReferable<SaveGame> {
public:
    static constexpr const char* kClassName = "Game";
    // Flags: the last load succeeded; a queued script call runs; a progress run is on.
    static constexpr uint32_t kStateOk = 0x1;
    static constexpr uint32_t kInQueuedCall = 0x2;
    static constexpr uint32_t kProgressRunning = 0x4;

    ~SaveGame() override;

    void updateProgress(int32_t stage, float fraction) override;
    std::recursive_mutex& loaderLock() override;

    // What loading scenes needs of the engine; without it no scene can be loaded.
    void attachScenes(SceneDataManager& scenes, SceneContext& context, SessionHooks& hooks);

    // Makes the named scene ("test" when null) current: created, initialised and pushed
    // the first time, pushed again when it was loaded before.
    bool loadScene(const char* name);
    // The script method: the load under a guard; "Can't load scene [%s]" when it failed.
    bool loadFromScript(const char* name);
    // The object whose id stands at the current index of the scene list, or null.
    Scene* currentScene() const;
    int32_t findSceneIndex(const char* name) const;
    int32_t sceneCount() const { return int32_t(sceneIds_.size()); }
    int32_t currentSceneIndex() const { return currentIndex_; }
    // Destroys the scenes, resets the game's timers and releases every object left.
    bool finalizeScenes(TimerCore& globalTimers, ObjectRepository& objects, std::recursive_mutex& soundLock);
    int32_t writeState(DataStream& stream);
    int32_t readState(DataStream& stream);
    void startProgress();
    void finishProgress();
    bool restoreRenderData();

    const std::string& gameId() const { return gameId_; }
    void setGameId(std::string_view id) { gameId_ = id; }
    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool loading() const { return loading_; }

    uint32_t flags = 0;

private:
    // A failed load: the previous scene is current and pushed again.
    void restorePrevious(int32_t previous);
    void endLoading();

    std::recursive_mutex loaderLock_;
    std::vector<int32_t> sceneIds_;
    int32_t currentIndex_ = -1;
    std::string gameId_ = "undefined";
    std::string sceneName_ = "mainmenu";
    double headerValue_ = 0.0;
    std::string onProgress_;
    std::string onStartProgress_;
    std::string onFinishProgress_;
    float progress_ = -1.0f;
    bool loading_ = false;
    SceneDataManager* scenes_ = nullptr;
    SceneContext* sceneContext_ = nullptr;
    SessionHooks* hooks_ = nullptr;
};

} // namespace qm
