#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>
#include <string>

namespace qm {

class EngineCommands;
class SaveGame;
class ScriptHost;
class TimeManager;
class Scene;
class GameObject;
class WorldCamera;
class WorldActions;

// The script class "Time" (the world's member "time"): the game clock's pause alone.
class ScriptTime : public ScriptReferable<ScriptTime> {
public:
    static constexpr const char* kClassName = "Time";

    ~ScriptTime() { releaseScriptHandle(); }
    bool paused() const;
    void setPaused(bool on);
    void setClock(TimeManager* time) { time_ = time; }

private:
    TimeManager* time_ = nullptr;
};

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
    bool setLightSet(const char* name, int32_t mode);
    // The named model links to a bone of the target object, or loses its link.
    bool linkObjects(const char* name, const char* target, const char* bone);
    bool unlinkObject(const char* name);
    // The camera commands; null until the engine plugs its facade in.
    void setCamera(WorldCamera* camera) { camera_ = camera; }
    WorldCamera* camera() const { return camera_; }
    // The hotspot and action point under the cursor; null until the engine plugs them in.
    void setActions(WorldActions* actions) { actions_ = actions; }
    WorldActions* actions() const { return actions_; }
    // The engine's commands; null until the engine plugs them in.
    void setCommands(EngineCommands* commands) { commands_ = commands; }
    EngineCommands* commands() const { return commands_; }
    // The event slots live in the script host's saved objects.
    void setScriptHost(ScriptHost* host) { host_ = host; }

    // Event slots 0..15: a slot is set once; an empty name is refused.
    bool setEvent(int32_t event, const char* handler);
    // "" for an empty slot or a number outside 0..15.
    std::string getEvent(int32_t event) const;
    // Calls the slot's handler with the world; an empty slot answers true.
    bool fireEvent(int32_t event);
    // The event number of a name ("onActionLayerOver"), -1 when none.
    static int32_t eventNumber(const char* name);

    ScriptTime& time() { return time_; }

private:
    Scene* scene() const;

    SaveGame& session_;
    WorldCamera* camera_ = nullptr;
    WorldActions* actions_ = nullptr;
    EngineCommands* commands_ = nullptr;
    ScriptHost* host_ = nullptr;
    ScriptTime time_;
};

} // namespace qm
