#include "game/SaveGame.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/SessionHooks.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptReleaseQueue.h"
#include "script/TimerCore.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qm {

namespace {

const std::string kDashes(107, '-');
constexpr uint32_t kTextLimit = 2047;

// A game over as one step: marked as a running load, with the script queue held.
class GameOverStep {
public:
    GameOverStep(bool& loading, ScriptHost* scripts) : loading_(loading), scripts_(scripts)
    {
        loading_ = true;
        if (scripts_)
            scripts_->holdQueue();
    }
    ~GameOverStep()
    {
        if (scripts_)
            scripts_->releaseQueue();
        loading_ = false;
    }
    GameOverStep(const GameOverStep&) = delete;
    GameOverStep& operator=(const GameOverStep&) = delete;

private:
    bool& loading_;
    ScriptHost* scripts_;
};

} // namespace

SaveGame::~SaveGame()
{
    releaseScriptHandle();
    if (!sceneIds_.empty())
        Log::error(" Can't release game save core: Not all scene released");
}

void SaveGame::attachScenes(SceneDataManager& scenes, SceneContext& context, SessionHooks& hooks)
{
    scenes_ = &scenes;
    sceneContext_ = &context;
    hooks_ = &hooks;
}

std::recursive_mutex& SaveGame::loaderLock()
{
    return loaderLock_;
}

Scene* SaveGame::currentScene() const
{
    if (currentIndex_ < 0 || currentIndex_ >= int32_t(sceneIds_.size()) || sceneIds_[size_t(currentIndex_)] == 0)
        return nullptr;
    GameObject* object = ObjectRepository::current().find(sceneIds_[size_t(currentIndex_)]);
    return object && object->kind() == GO_SCENE ? static_cast<Scene*>(object) : nullptr;
}

int32_t SaveGame::findSceneIndex(const char* name) const
{
    for (size_t i = 0; name && i < sceneIds_.size(); ++i)
        if (GameObject* object = ObjectRepository::current().find(sceneIds_[i]); object && std::string(object->name()) == name)
            return int32_t(i);
    return -1;
}

void SaveGame::endLoading()
{
    loading_ = false;
    hooks_->setScriptsDisabled(false);
}

void SaveGame::restorePrevious(int32_t previous, const std::string& previousName)
{
    currentIndex_ = previous;
    sceneName_ = previousName;
    if (Scene* scene = currentScene())
        scene->push();
    hooks_->setSoundScene(currentScene());
}

bool SaveGame::loadScene(const char* name)
{
    // A refused load changes nothing, the game's state included.
    if (!admitRequest("Load NOT enabled from this execution point (called from SCENE object event handler), use "
                      "delayed call instead)"))
        return false;
    flags &= ~kStateOk;
    if (!scenes_ || !sceneContext_ || !hooks_)
        return Log::error("Can't create new scene [%s]", name ? name : "test");
    // Marked before the queued calls run: a load they ask for is not run inside this one.
    loading_ = true;
    hooks_->runQueuedEvents();
    hooks_->setSoundScene(nullptr);
    hooks_->setScriptsDisabled(true);
    const int32_t previous = currentIndex_;
    SceneDataManager::Record& record = scenes_->findOrCreate(name ? name : "test");
    // The new name while the load runs; a load that fails gives the previous one back.
    const std::string previousName = sceneName_;
    sceneName_ = record.name();
    Log::systemInfo("%s", kDashes.c_str());
    Log::systemInfo("Start to load scene [%s]", record.name());
    Log::current().flush(true);
    const int32_t index = findSceneIndex(record.name());
    if (index == currentIndex_ && index >= 0) {
        hooks_->setSoundScene(currentScene());
        endLoading();
        return Log::error("Can't load scene [%s]: Already loaded", record.name());
    }
    if (Scene* old = currentScene(); old && !old->pop(0)) {
        sceneName_ = previousName;
        old->push();
        hooks_->setSoundScene(old);
        endLoading();
        return false;
    }
    hooks_->releaseSceneData();
    startProgress();
    if (index >= 0) {
        currentIndex_ = index;
    } else {
        Scene* scene = Scene::create(record, *sceneContext_);
        if (!scene) {
            restorePrevious(previous, previousName);
            finishProgress();
            Log::error("Can't create new scene [%s]", record.name());
            endLoading();
            return false;
        }
        sceneIds_.push_back(scene->id());
        currentIndex_ = int32_t(sceneIds_.size()) - 1;
        if (!scene->initialize(Pose{})) {
            Log::error("\r\n\r\n>>CRITICAL ERROR:\r\n\r\n Failed scene [%s] initialization", record.name());
            finishProgress();
            scene->release();
            ScriptReleaseQueue::releaseObject(scene);
            sceneIds_.pop_back();
            restorePrevious(previous, previousName);
            finishProgress();
            endLoading();
            return false;
        }
    }
    Scene* scene = currentScene();
    if (!scene) {
        restorePrevious(previous, previousName);
        finishProgress();
        Log::error("Scene not created.");
        endLoading();
        return false;
    }
    sceneName_ = scene->name();
    if (!scene->push()) {
        restorePrevious(previous, previousName);
        finishProgress();
        endLoading();
        return Log::error("Fail push current game scene");
    }
    const bool restored = hooks_->restoreSceneData();
    finishProgress();
    if (!restored) {
        hooks_->setSoundScene(scene);
        Log::error(" Can't initialize game scene [%s]", scene->name());
        endLoading();
        return false;
    }
    Log::systemInfo("%s", kDashes.c_str());
    Log::systemInfo("Success load scene [%s]", scene->name());
    Log::current().flush(true);
    hooks_->setSoundScene(scene);
    hooks_->resetCameras();
    flags |= kStateOk;
    loading_ = false;
    return true;
}

bool SaveGame::loadFromScript(const char* name)
{
    bool loaded = false;
    try {
        loaded = loadScene(name);
    } catch (...) {
        Log::error("Exception at load scene");
        flags &= ~kStateOk;
    }
    // A refused load leaves the state as it was: it answers false all the same.
    if (loaded && (flags & kStateOk))
        return true;
    return Log::error("Can't load scene [%s]", name ? name : "test");
}

bool SaveGame::restoreRenderData()
{
    if (!hooks_)
        return true;
    hooks_->resetInput();
    const bool restored = hooks_->restoreSceneData();
    // The engine reader started a progress run after the script variables; it ends here.
    finishProgress();
    return restored;
}

// A request from where it would free what the running code still uses is refused: a load
// already running, or any script call the host does not let change the session (all but the
// script of a start-up function or of a queued call at the frame's safe point, and of the
// records `call` runs from it, with no engine function between).
// A queued call runs it silently; start-up code is told and runs it.
bool SaveGame::admitRequest(const char* message) const
{
    if (loading_ || (scripts_ && !scripts_->admitsSessionChange())) {
        Log::error("%s", message);
        return false;
    }
    if (flags & kInQueuedCall)
        return true;
    Log::error("%s", message);
    return true;
}

bool SaveGame::gameOver()
{
    if (!admitRequest("Game over NOT  enabled from this execution point (called from SCENE object event handler), "
                      "use delayed call instead)"))
        return false;
    const GameOverStep step(loading_, scripts_);
    if (hooks_)
        hooks_->setSoundScene(nullptr);
    Log::info("----------------- Finalize current game ----------------------");
    if (hooks_)
        hooks_->finalizeGame();
    Log::info("Reset globals variables values");
    if (hooks_ && !hooks_->resetGlobals())
        Log::systemInfo("Can't reset globals data");
    Log::info("------------ Current game successfully finalized -------------");
    return true;
}

bool SaveGame::finalizeScenes(TimerCore& globalTimers, ObjectRepository& objects, std::recursive_mutex& soundLock)
{
    if (hooks_)
        hooks_->setSoundScene(nullptr);
    // The scenes release their members first; what no scene's lists name (a broken save can
    // leave such members) still points at its scene and goes next; the scenes go last.
    std::vector<GameObject*> scenes;
    for (size_t i = 0; i < sceneIds_.size(); ++i) {
        GameObject* object = objects.find(sceneIds_[i]);
        if (object && object->kind() == GO_SCENE) {
            if (std::find(scenes.begin(), scenes.end(), object) != scenes.end())
                continue;
            object->release();
            scenes.push_back(object);
        } else if (sceneIds_[i] != 0) {
            Log::error("Can't find scene object [%i]", int32_t(i));
        }
    }
    objects.releaseMembers(soundLock);
    for (GameObject* scene : scenes)
        ScriptReleaseQueue::releaseObject(scene);
    sceneIds_.clear();
    currentIndex_ = -1;
    sceneName_.clear();
    model.clear();
    saveFile.clear();
    globalTimers.deleteAll();
    objects.releaseAll(soundLock);
    return true;
}

// The session block: header value, current index, the scene name and three handler names,
// then the scene ids.
int32_t SaveGame::writeState(DataStream& stream)
{
    StreamWriter writer(stream);
    uint64_t header = 0;
    std::memcpy(&header, &headerValue_, sizeof header);
    writer.u64(header).i32(currentIndex_);
    for (const std::string* text : {&sceneName_, &onProgress, &onStartProgress, &onFinishProgress})
        writer.lengthPrefixedString(*text);
    writer.u32(uint32_t(sceneIds_.size()));
    for (int32_t id : sceneIds_)
        writer.u32(uint32_t(id));
    progress_ = 0.0f;
    return writer.result();
}

int32_t SaveGame::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    const uint64_t header = reader.u64();
    const int32_t index = reader.i32();
    std::string texts[4];
    for (std::string& text : texts)
        text = reader.lengthPrefixedString(kTextLimit);
    std::vector<int32_t> ids(reader.count(4));
    for (int32_t& id : ids)
        id = int32_t(reader.u32());
    if (!reader.ok())
        return -1;
    std::memcpy(&headerValue_, &header, sizeof header);
    currentIndex_ = index;
    sceneName_ = texts[0];
    onProgress = texts[1];
    onStartProgress = texts[2];
    onFinishProgress = texts[3];
    sceneIds_ = std::move(ids);
    progress_ = 0.0f;
    return stream.tell() - start;
}

} // namespace qm
