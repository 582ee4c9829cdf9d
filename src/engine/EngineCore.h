#pragma once

#include "engine/CommandLine.h"
#include "engine/GameState.h"
#include "platform/os/SingleInstance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class AnimationManagers;
class AppPaths;
class DataStream;
class DialogDataManager;
class DialogHost;
class DialogDataManagerScript;
class FilePackageDBData;
class GameSetup;
class IniFile;
class InputManager;
class LightSetLibrary;
class IntersectionOBBox;
class ModelController;
class ModelDataManager;
class GameObject;
class PhysicsScene;
class SceneWaypointsPart;
class SceneMemberList;
struct Pose;
class RenderResourceManager;
class ObjectRepository;
class PackageDataSource;
class Log;
class PathGridDataManager;
class TargetWorld;
class CharacterWorld;
class PhysicsSystem;
class QuestDataManager;
class QuestLogic;
class RenderCore;
class RenderDevice;
class SaveGame;
class Scene;
class SceneActionDataManager;
class KzSceneActionData;
struct ActionScreen;
class ScriptHost;
class SkyDataManager;
class StartupTimes;
struct ResourceContext;
class Sound;
class SoundSystem;
struct Vector3;
struct EngineMovies;
class EngineLoadCreators;
class EngineScenes;
class EngineModelHost;
class ThisMainLoop;
class ThisMainWindow;
class TimeManager;
class TimerCoreAPI;
class WaypointDataManager;
struct ScriptVariableDatabases;
struct FrameTimeStep;
class CameraCommandList;

// The one application object: owner of every long-lived manager, holder of the
// engine flags, run state, game state and camera mode. Main thread only.
class EngineCore {
public:
    static constexpr const char* kInstanceName = "qm1 game instance";
    static constexpr int kSceneRenderSettingCount = 12;

    // The program's object, built before main runs and destroyed at exit.
    static EngineCore& instance();

    EngineCore();
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // The entry point's body: 0 after a normal run, 1 when another instance runs or
    // the system failed to start, 2 when the engine failed to start.
    int start(const StartArguments& arguments);

    bool initSystem();
    bool initEngine();
    bool initSystemGuarded();
    bool initEngineGuarded();

    // Settings read at start, from game.ini only.
    void readSettings();
    void readLanguage();
    void readDebugFlags();
    void applyWindowTitle();

    // Game states, pause and release.
    bool switchGameState(int32_t state);
    bool switchGameStateGuarded(int32_t state);
    void setPaused(bool on);
    void release();
    void releaseGuarded();
    // The scripts' quit call.
    void quitFromScript();

    // The engine state in save games: bytes, or a negative value.
    int32_t writeState(DataStream& stream);
    int32_t readState(DataStream& stream);

    // The sound commands (EngineSoundCommands.cpp), each under the sound lock.
    Sound* createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags);
    bool deleteSceneSound(int32_t channel, const char* name);
    Sound* findSceneSound(const char* name, int32_t channel);
    // volume: 1.0 the sound's own, 0.2 a fifth of it.
    bool playAutoSound(const char* soundName, double offset, float volume = 1.0f);
    bool playAutoSound3D(const char* soundName, const Vector3& position);

    // Frame-step hooks.
    Scene* currentScene() const;
    void stepScenePhysics(const FrameTimeStep& step);
    void dispatchScriptEvents();
    // One sweep step of the screen-action and waypoint databases (EngineResourceSweep.cpp).
    void collectGameResources(const FrameTimeStep& step);

    bool crashReported() const;

    // The camera mode and the screens (EngineCamera.cpp).
    static constexpr int32_t kCameraModeCount = 12;
    bool setCameraMode(int32_t mode);
    // reset: the eye realigns to the main character.
    bool applyCameraMode(bool reset = true);
    // The automatic-camera name, at most 127 characters.
    bool setCameraMask(const char* name);
    // The fixed camera eases to the camera waypoint of that name, set back by distance.
    bool setFixedCameraToWaypoint(const char* name, float distance);
    // The current scene's current screen, "" when none.
    std::string currentScreenName() const;
    // Camera command lists on the current scene's camera (EngineCameraScripts.cpp): the
    // named camera or, without a name, the active one.
    bool playSceneCameraCommands(const char* name, const CameraCommandList& list);
    // Compiles the text and plays it at the step's time; the list goes afterwards.
    bool playCameraScript(const char* text, const FrameTimeStep& step);
    // The action of the current screen under the virtual cursor, -1 without a scene or one.
    int32_t actionUnderCursor() const;
    // Screen actions of the current scene (EngineActionCommands.cpp); each refuses with its
    // message without a scene.
    KzSceneActionData* currentScreenActions() const;
    ActionScreen* currentActionScreen() const;
    bool onScreenSwitched() const;
    bool setActionDraw(bool on);
    bool endActionDraw();
    bool selectActionScreen(const char* name);
    bool setScreenCursor(int32_t value);
    bool showActionScreen(bool show);

    // What scene members ask of the engine about the current scene (EngineFacade.cpp). Each
    // answers none without a current scene.
    uint32_t mainCharacter() const;
    // The main character's movement controller; null (after the lookup's message) without.
    ModelController* mainController() const;
    bool onMainCharacterSet(const FrameTimeStep& step);
    SceneWaypointsPart* currentWaypointData() const;
    PhysicsScene* currentPhysicsScene() const;
    uint32_t findParticle(const char* name, bool report) const;
    GameObject* createParticle(const char* effect, const char* name, const Pose& pose);
    GameObject* createModel(const char* model, const char* name, const Pose& placement, uint32_t flag);
    GameObject* addLight(const char* light, const char* name, const Pose& pose);
    bool isVisibleOnScreen(const GameObject& object) const;
    // Scene queries (EngineQueries.cpp): the nearest point or model waypoint whose name
    // begins with the prefix; whether a box meets anything of the scene's physics.
    bool findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out) const;
    bool intersectScene(const IntersectionOBBox& box) const;

    // Object commands on the current scene (EngineObjectCommands.cpp). Objects are handles.
    // The particle, model or sprite list of the kind; null for other kinds or without a scene.
    SceneMemberList* objectListOfKind(int32_t kind) const;
    // Index in the kind's list of the lower-cased name; kind 14: 0 for a waypoint; -1 when none.
    int32_t enumObjectFind(const char* name, int32_t kind) const;
    // "INVALID" for a bad kind or index, "NULL" for an emptied slot.
    std::string enumObjectName(int32_t index, int32_t kind) const;
    bool customizeElement(uint32_t object, const char* element, bool visible);
    // Every object of the kind whose name contains the part; false when the kind has no list.
    bool customizeByName(int32_t kind, const char* part, bool visible);
    bool teleport(uint32_t object, const char* waypoint, float distance);
    bool resetObject(uint32_t object);
    bool setObjectPlay(uint32_t object, bool play);
    // Master 0 clears the slave's link; a null offset links with a matrix of zeros.
    bool linkObjects(const Pose* offset, uint32_t slave, uint32_t master, const char* bone);
    uint32_t findObject(const char* name, bool report) const;
    bool setMainCharacter(const char* name);
    bool setMainCharacterId(uint32_t id);
    // Channels 0..2 play on the body layer, 3 and 4 on the face; the model's controller stops.
    bool playAnimationSequence(uint32_t object, int32_t channel, const char* sequence);
    // A null name stands for the current screen; an empty one finds nothing, silently.
    uint32_t findSprite(const char* name, bool report) const;
    // The object the scene's main dialog binds to the alias; 0 without one.
    uint32_t resolveDialogAlias(const char* alias) const;

    // Scene services (EngineSceneCommands.cpp).
    // Creates the scene sound and plays it (not autorelease).
    bool playSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags);
    // A null trigger sets the default light set; else the trigger waypoint's area or, without
    // one, the camera of that name.
    bool setSceneLightSet(const char* trigger, const char* lightSet, int32_t mode);
    // Shows or hides one element (null: all) of the scene's own physics model.
    bool setScenePhysicsVisible(const char* element, bool visible);
    // The aim objects: the point under the cursor, and the direction towards a named target.
    bool catchAim();
    bool alignAim(const char* target);

    uint64_t debugFlags = 0;
    uint32_t engineFlags = 0;
    int32_t runState = -1;
    int32_t gameState = GAME_NONE;
    int32_t cameraMode = 0;
    char autoCameraName[128] = {};
    std::unique_ptr<StartArguments> startArguments;
    std::unique_ptr<CommandLine> commandLine;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Log> log;
    std::unique_ptr<ThisMainLoop> mainLoop;
    std::unique_ptr<ThisMainWindow> mainWindow;
    std::unique_ptr<FilePackageDBData> resourceDatabase;
    std::unique_ptr<ObjectRepository> objects;
    // The applied and the edited game options.
    std::unique_ptr<GameSetup> gameSetup;
    std::unique_ptr<SaveGame> session;
    std::unique_ptr<TimerCoreAPI> timers;
    std::unique_ptr<TimeManager> time;
    // What the resource managers use of the engine: database, clocks, session.
    std::unique_ptr<ResourceContext> resources;
    std::unique_ptr<SkyDataManager> skyData;
    std::unique_ptr<LightSetLibrary> lightSets;
    std::unique_ptr<ScriptHost> scriptHost;
    std::unique_ptr<ScriptVariableDatabases> scriptVariables;
    std::unique_ptr<SceneActionDataManager> sceneActions;
    std::unique_ptr<WaypointDataManager> waypoints;
    std::unique_ptr<QuestDataManager> questData;
    std::unique_ptr<QuestLogic> questLogic;
    std::unique_ptr<DialogDataManager> dialogData;
    // What dialogs ask of the engine, and the script global "dlg".
    std::unique_ptr<DialogHost> dialogHost;
    std::unique_ptr<DialogDataManagerScript> dialogScript;
    std::unique_ptr<InputManager> input;
    std::unique_ptr<SoundSystem> sound;
    // Movies into textures: made at start, after the sound system.
    std::unique_ptr<EngineMovies> movies;
    std::unique_ptr<RenderDevice> renderDevice;
    std::unique_ptr<RenderCore> renderCore;
    std::unique_ptr<AnimationManagers> animation;
    std::unique_ptr<PhysicsSystem> physics;
    std::unique_ptr<PathGridDataManager> pathGrids;
    // What controller targets ask of the current scene.
    std::unique_ptr<TargetWorld> targetWorld;
    std::unique_ptr<CharacterWorld> characterHooks;
    std::unique_ptr<IniFile> config;
    // The model resources; the render core drives them through the model slot.
    std::unique_ptr<ModelDataManager> modelData;
    // What model objects use of their scenes and the engine.
    std::unique_ptr<EngineModelHost> modelHost;
    float sceneRenderSettings[kSceneRenderSettingCount] = {};
    // The scene and light databases and what scenes use of the engine.
    std::unique_ptr<EngineScenes> scenes;
    bool releaseDone = false;
    // How long the start-up took to the first frame (QM_STARTUP_TIMES).
    std::unique_ptr<StartupTimes> startupTimes;

private:
    void attachGlobals();
    int32_t restoreLoadedScene(int32_t total);
    void connectMembers();
    void connectRenderer();
    void connectModels();
    void disconnectModels();
    void logBuildTime();
    bool initDevices();
    void noteShaderPackageRead();
    void releaseSubsystems();
    void destroyMembers();

    os::SingleInstance singleInstance_;
    bool globalsAttached_ = false;
    std::unique_ptr<PackageDataSource> scriptData_;
    std::unique_ptr<EngineLoadCreators> loadCreators_;
    std::unique_ptr<RenderResourceManager> modelDataSlot_;
};

// The hotspot-mask cell of a virtual-screen position (1024 x 768): a quarter, truncated.
void actionMaskCell(float x, float y, int32_t& column, int32_t& row);

// 0xRRGGBB as three fractions of 255.
bool unpackColorRgb(uint32_t rgb, float& red, float& green, float& blue);

// Speech of a model by object id (EngineVoiceCommands.cpp): play a voice with lip-sync, ask
// whether it still plays, stop it. An id that resolves to no model is refused.
bool object_voice(uint32_t model, const char* voice);
bool test_voice(uint32_t model);
bool stop_voice(uint32_t model);

} // namespace qm
