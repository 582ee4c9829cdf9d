#pragma once

#include <cstdint>
#include <functional>

namespace qm {

class AppPaths;
class KzGridData;
class LightSetLibrary;
class Scene;
class LoadingSession;
class ScenePartFactory;
class SceneMemberFactory;
class ScriptHost;
class ScriptVariable;
class SoundPackages;
class SkyDataManager;
class SkyPainter;
class RainMapDataManager;
class RainPainter;

// The engine services a scene uses, handed over by the engine at start-up. A scene made
// without them (a bare scene) holds only timers and sounds.
struct SceneContext {
    SkyDataManager* skyData = nullptr;
    LightSetLibrary* lightSets = nullptr;
    LoadingSession* session = nullptr;
    ScriptHost* scriptHost = nullptr;
    ScenePartFactory* parts = nullptr;
    SceneMemberFactory* members = nullptr;
    // Draws the sky on the render environment's dome; none draws no sky.
    SkyPainter* skyPainter = nullptr;
    // The rain-map database and what draws the rain; without them a scene has no rain.
    RainMapDataManager* rainMaps = nullptr;
    RainPainter* rainPainter = nullptr;
    // Where rain generation puts its traced images (beside the log) and names its data file.
    const AppPaths* paths = nullptr;
    // The camera mode the updates go by: Player (11) while camera commands play.
    std::function<int32_t()> cameraMode;
    // Whether camera commands play now.
    std::function<bool()> cameraCommandsPlaying;
    // Whether the details level is above 0 with real-time water reflection on.
    std::function<bool()> waterReflection;
    // The global script variables and the sound packages the ambient sounds come from;
    // without either a scene plays no ambient sounds.
    std::function<ScriptVariable*()> scriptGlobals;
    std::function<SoundPackages*()> soundPackages;
    // The scene's walk grid, loaded when it can be; none: no obstacles are marked.
    std::function<KzGridData*(const Scene&)> gridData;
};

} // namespace qm
