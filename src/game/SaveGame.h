#pragma once

#include "core/session/LoadingSession.h"
#include "game/SaveListing.h"
#include "scene/data/KzSceneDataInstance.h"
#include "script/ScriptReferable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AppPaths;
class DataStream;
class MemoryStream;
struct SaveHeader;
class ObjectRepository;
class Scene;
class ScriptHost;
class SessionHooks;
class TimerCore;
struct SceneContext;

// What the script class "Game" reaches beyond the session; unset entries answer false.
struct GameScriptServices {
    // Compiles camera commands and plays them on the current scene's active camera.
    std::function<bool(const char* commands)> playCamera;
    std::function<bool()> isDemoMode;
    std::function<bool()> isGameMode;
    // Logs where the running script stands.
    std::function<void()> traceCall;
};

// The game session: the scenes the running game has loaded and which of them is current,
// the loading progress, save files and their listing.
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
    // The path table: the save name and the save folders.
    void attachPaths(AppPaths& paths) { paths_ = &paths; }
    // Only hooks: what the progress, save and listing paths need (tests).
    void attachHooks(SessionHooks& hooks) { hooks_ = &hooks; }
    // The script host, which answers whether a load, restore or game over may run from where
    // it is asked; without it only a running load refuses one.
    void attachScriptHost(ScriptHost& host) { scripts_ = &host; }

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
    // Finalises the running game and resets the script globals as one step: a load, restore
    // or game over asked meanwhile is refused, and the calls queued meanwhile wait for the
    // next dispatch. True unless refused.
    bool gameOver();
    int32_t writeState(DataStream& stream);
    int32_t readState(DataStream& stream);
    void startProgress();
    void finishProgress();
    void redrawProgress();
    bool restoreRenderData();
    void fireStartReload();
    void fireFinishReload();

    // Save files (SaveGameFiles.cpp).
    bool save(const char* name);
    void loadGame(const char* name);
    // The script method: the restore under a guard.
    void loadGameFromScript(const char* name);
    bool deleteSave(const char* name);
    bool buildListing();
    const SaveListing& listing() const { return listing_; }
    // Shows the screenshot of listing entry `index` in screenshot texture `slot`.
    bool mapListingImage(int32_t index, int32_t slot);

    const std::string& gameId() const { return gameId_; }
    void setGameId(std::string_view id) { gameId_ = id; }
    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool loading() const { return loading_; }
    double headerValue() const { return headerValue_; }

    uint32_t flags = 0;
    GameScriptServices scriptServices;
    // Script-visible texts: "model" and "save_file" stay empty; the handler names.
    std::string model;
    std::string saveFile;
    std::string onProgress;
    std::string onStartProgress;
    std::string onFinishProgress;
    std::string onStartReload;
    std::string onFinishReload;

private:
    // A failed load: the previous scene is current, named and pushed again.
    void restorePrevious(int32_t previous, const std::string& previousName);
    void endLoading();
    void callEvent(const std::string& handler, const char* missing);
    // Whether a load, restore or game over may run from here; logs `message` where the
    // rules say so.
    bool admitRequest(const char* message) const;
    // The save path of a checked name in slot 91, or empty with nothing changed; a name whose
    // file name would not fit one path component is refused with a message.
    std::string savePathFor(const char* name);
    bool writeSaveFile(const std::string& path, SaveHeader& header, MemoryStream& state);
    void failRestore();

    std::recursive_mutex loaderLock_;
    std::vector<int32_t> sceneIds_;
    int32_t currentIndex_ = -1;
    std::string gameId_ = "undefined";
    std::string sceneName_ = "mainmenu";
    double headerValue_ = 0.0;
    float progress_ = -1.0f;
    bool loading_ = false;
    // While a saved game is read: its physics was saved running and is not stepped again.
    bool restoring_ = false;
    SaveListing listing_;
    AppPaths* paths_ = nullptr;
    SceneDataManager* scenes_ = nullptr;
    SceneContext* sceneContext_ = nullptr;
    SessionHooks* hooks_ = nullptr;
    ScriptHost* scripts_ = nullptr;
};

} // namespace qm
