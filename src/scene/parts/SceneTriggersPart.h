#pragma once

#include <cstdint>

namespace qm {

class DataStream;
class GameObject;
class KzPose_Trigger;

// The scene's triggers; built by the game logic.
class SceneTriggersPart {
public:
    virtual ~SceneTriggersPart() = default;

    virtual GameObject* find(const char* name) const = 0;
    // A static trigger made from the trigger waypoint; its handle, 0 when refused.
    virtual uint32_t addStatic(const KzPose_Trigger&) { return 0; }
    virtual bool remove(GameObject&) { return false; }
    virtual bool pushAll() = 0;
    virtual bool popAll() = 0;
    virtual void release() = 0;
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
};

} // namespace qm
