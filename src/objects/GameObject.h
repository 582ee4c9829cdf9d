#pragma once

#include "core/log/Log.h"
#include "objects/GameObjectKind.h"
#include "objects/ObjectLink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class DataStream;
class ObjectRepository;
class PassLight;
class PvsMember;
struct FrameTimeStep;
struct Pose;

// The scene's three updates, each a walk over its members.
enum class UpdatePhase : uint8_t { SubStep, SubStepLate, Frame };

// Base of every object that lives in a scene. Its id is its repository slot + 1
// (0: no slot), taken at construction from the current repository.
class GameObject {
public:
    explicit GameObject(std::string_view name);
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    virtual GameObjectKind kind() const = 0;
    // A value the kind's load creator needs back (trigger type, sound channel).
    virtual uint32_t creationParameter() const { return 0; }
    virtual const char* displayName() const = 0;
    // The owning scene's id; 0 or -1 without one.
    virtual int32_t parentSceneId() const = 0;
    virtual bool push() = 0;
    virtual bool pop() = 0;
    // Bytes written or read, negative on a stream error.
    virtual int32_t writeState(DataStream& stream) = 0;
    virtual int32_t readState(DataStream& stream) = 0;
    virtual bool validate() { return true; }
    virtual bool isHidden() const { return false; }
    // Only visible objects can be link targets.
    virtual bool isVisible() const { return false; }
    virtual bool worldMatrix(Pose& out);
    virtual bool boneWorldMatrix(int32_t bone, Pose& out);
    virtual int32_t boneIndex(const char* bone);
    virtual bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) = 0;
    virtual bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) = 0;
    virtual bool frameUpdate(const FrameTimeStep& step, uint32_t bits) = 0;
    virtual bool lightingChanged() = 0;
    virtual void release() = 0;
    // Asks for the lines the update `phase` reads, some steps before a walk of that update
    // gets to it (its first lines are asked for before): stage 0 its further parts and the
    // arrays they point to, stage 1 the objects those arrays name. A hint only; none by default.
    virtual void prefetchUpdate(UpdatePhase /*phase*/, int /*stage*/) const {}
    // The object as a light the render passes use, and as a member of a scene's visibility
    // block; null for the kinds that are not (the frame's paths ask without casting).
    virtual PassLight* passLight() { return nullptr; }
    virtual PvsMember* pvsMember() { return nullptr; }
    const PvsMember* pvsMember() const { return const_cast<GameObject*>(this)->pvsMember(); }

    // Unlinks the object ahead of its destruction: lookups by id stop finding it, and so do
    // the handles scripts hold (classes that scripts hold add theirs).
    virtual void retire() { retireId(); }
    void retireId();
    int32_t id() const { return id_; }
    const char* name() const { return name_.c_str(); }
    ObjectLink& link() { return link_; }
    const ObjectLink& link() const { return link_; }

    // Logs "Game object error [name]: text" on the system channel; false.
    static bool error(const GameObject* object, const char* format, ...) QM_PRINTF(2, 3);

private:
    friend class ObjectRepository;

    ObjectRepository* repository_ = nullptr;
    int32_t id_ = 0;
    std::string name_;
    ObjectLink link_{*this};
};

// The object's id; a null object reports and gives 0.
int32_t objectId(const GameObject* object);

} // namespace qm
