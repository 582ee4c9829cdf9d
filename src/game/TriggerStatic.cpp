#include "game/TriggerStatic.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTrigger.h"
#include "scene/Scene.h"

namespace qm {

namespace {

constexpr const char* kLoadingName = "load";

} // namespace

TriggerStatic::TriggerStatic(Scene& scene, std::string_view ownName, std::string_view objectName, const Pose& pose,
                             const Vector3& size)
    : Trigger(scene, ownName.empty() ? std::string_view(kLoadingName) : ownName, objectName, pose, size)
{
    PhysicsScene* physics = scene.physicsScene();
    if (!physics) {
        Log::error(" Cannot create static trigger [%s]: physics scene not found", triggerName_.c_str());
        return;
    }
    if (!ownName.empty())
        physicsTrigger_ = makeObjectHandle(physics->createPhysicsTrigger(triggerName_.c_str(), *this));
}

TriggerStatic::~TriggerStatic()
{
    release();
}

void TriggerStatic::release()
{
    PhysicsTrigger* physics = physicsTrigger();
    if (!physics) {
        physicsTrigger_ = 0;
        return;
    }
    if (physics->isPushed())
        physics->pop();
    physics->releaseTrigger();
    if (PhysicsScene* scene = scene_ ? scene_->physicsScene() : nullptr)
        scene->deletePhysicsTrigger(physics);
    else
        Log::error(" Cannot create static trigger [%s]: physics scene not found", triggerName_.c_str());
    physicsTrigger_ = 0;
}

TriggerStatic* TriggerStatic::createForLoading(Scene& scene, std::string_view objectName)
{
    return new TriggerStatic(scene, {}, objectName, Pose{}, Vector3{});
}

PhysicsTrigger* TriggerStatic::physicsTrigger() const
{
    GameObject* object = physicsTrigger_ ? resolveObjectHandle(physicsTrigger_) : nullptr;
    return object && object->kind() == GO_PHYSICS_TRIGGER ? static_cast<PhysicsTrigger*>(object) : nullptr;
}

bool TriggerStatic::setEnabled(bool on)
{
    if (on == enabled_)
        return true;
    PhysicsTrigger* physics = physicsTrigger();
    if (!physics)
        return Log::error(" Can't find assigned physics trigger object for trigger [%s]", triggerName_.c_str());
    if (on) {
        if (!physics->create())
            return false;
        if (!physics->isPushed())
            physics->push();
    } else {
        if (physics->isPushed())
            physics->pop();
        physics->releaseTrigger();
        // Nothing is inside a trigger that is not there; enabling counts what it finds.
        inside_ = 0;
    }
    enabled_ = on;
    return true;
}

int32_t TriggerStatic::writeState(DataStream& stream)
{
    StreamWriter out(stream);
    out.u32(physicsTrigger_).u8(enabled_ ? 1 : 0);
    writePose(out, pose_);
    writeVector(out, size_);
    out.u32(uint32_t(inside_));
    out.u8(uint8_t(triggerName_.size())).bytes(triggerName_.data(), int32_t(triggerName_.size()));
    return out.result();
}

int32_t TriggerStatic::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t physics = in.u32();
    const bool enabled = in.boolean();
    const Pose pose = readPose(in);
    const Vector3 size = readVector(in);
    const int32_t inside = in.i32();
    const uint8_t length = in.u8();
    if (in.failed() || length > kNameLimit || !in.fits(length, 1))
        return -1;
    std::string name(length, '\0');
    in.bytes(name.data(), length);
    if (in.failed())
        return -1;
    physicsTrigger_ = physics;
    enabled_ = enabled;
    pose_ = pose;
    size_ = size;
    inside_ = inside;
    triggerName_ = name.c_str();
    return stream.tell() - start;
}

} // namespace qm
