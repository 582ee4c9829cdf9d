#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>

namespace qm {

class SaveGame;
class Scene;
class GameObject;
class WorldCamera;

// The script global "world": the current scene as a whole. Almost every call acts on the
// session's current scene and refuses with a message when there is none.
class ScriptWorld : public ScriptReferable<ScriptWorld> {
public:
    static constexpr const char* kClassName = "World";

    explicit ScriptWorld(SaveGame& session) : session_(session) {}
    ~ScriptWorld() { releaseScriptHandle(); }

    // The named member of the current scene; null after the not-found message.
    GameObject* object(const char* name) const;
    GameObject* light(const char* name) const;
    GameObject* particle(const char* name) const;
    GameObject* sprite(const char* name) const;
    int32_t lightMode() const;
    void setLightMode(int32_t mode);
    int32_t weather() const;
    void setWeather(int32_t weather);
    bool rain(bool visible);
    bool buildRain();
    bool setLightSet(const char* name, int32_t mode);
    // The camera commands; null until the engine plugs its facade in.
    void setCamera(WorldCamera* camera) { camera_ = camera; }
    WorldCamera* camera() const { return camera_; }

private:
    Scene* scene() const;

    SaveGame& session_;
    WorldCamera* camera_ = nullptr;
};

} // namespace qm
