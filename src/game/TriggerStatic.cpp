/*
 * Ties a trigger to a physics box held by object handle, and switches, saves and restores it.
 * Disabling stops the trigger at once but leaves the box to a queued callback; until that runs,
 * holding_ marks the box as still standing and reports are counted aside. Enabling during that
 * time takes the box and its count back, otherwise it builds a new one. The callback looks at
 * enabled_ when it runs, so the last switch decides.
 */
#include "game/TriggerStatic.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTrigger.h"
#include "scene/Scene.h"
#include "script/ScriptReleaseQueue.h"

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
    // Tests the argument, not triggerName_, which already holds the loading name when the argument
    // is empty.
    if (!ownName.empty())
        physicsTrigger_ = makeObjectHandle(physics->createPhysicsTrigger(triggerName_.c_str(), *this));
}

TriggerStatic::~TriggerStatic()
{
    release();
}

// May be called twice, as when an owner releases the trigger and the destructor follows: the
// cleared handle makes the second call return early.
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
    // The kind is checked before the static_cast, so a handle that leads to some other object
    // gives null.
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
        // A box whose take-down waits for the safe point goes on, with what it counted.
        if (holding_ && physics->actor()) {
            // With two bodies inside at disabling and one more since, held_ is 3 and the new body
            // has a count of 1: inside_ becomes 3 and one onEnter is queued. This must come before
            // the held counts are cleared below.
            inside_ = held_;
            enterHeld();
        } else if (!physics->create()) {
            return false;
        }
        holding_ = false;
        held_ = 0;
        heldEnters_.clear();
        if (!physics->isPushed())
            physics->push();
        enabled_ = true;
        return true;
    }
    if (physics->isPushed())
        physics->pop();
    enabled_ = false;
    // Nothing is inside a trigger that is not there; enabling counts what it finds.
    held_ = inside_;
    inside_ = 0;
    // Set before releaseWhenSafe, which may run the callback at once; set afterwards, it would
    // stay true with the box already gone.
    holding_ = true;
    heldEnters_.clear();
    releaseWhenSafe();
    return true;
}

bool TriggerStatic::push()
{
    // Enabled triggers and those already holding are left alone, so a second push does not reset
    // their counts.
    PhysicsTrigger* physics = enabled_ || holding_ ? nullptr : physicsTrigger();
    if (physics && physics->actor()) {
        holding_ = true;
        held_ = 0;
        heldEnters_.clear();
        releaseWhenSafe();
    }
    return true;
}

void TriggerStatic::releaseWhenSafe()
{
    if (releasePending_)
        return;
    // Set before queuing, since the callback clears it and may run within the call.
    releasePending_ = true;
    const uint32_t self = makeObjectHandle(this);
    // Captures the handle, not this: the trigger may be freed before the callback runs, and the
    // handle then resolves to null.
    ScriptReleaseQueue::release([self] {
        GameObject* object = objectHandleId(self) ? resolveObjectHandle(self) : nullptr;
        if (auto* trigger = dynamic_cast<TriggerStatic*>(object))
            trigger->releaseIfDisabled();
    });
}

void TriggerStatic::releaseIfDisabled()
{
    releasePending_ = false;
    // Enabled again in the meantime, so the box stays; a later disable queues a new take-down.
    if (enabled_)
        return;
    if (PhysicsTrigger* physics = physicsTrigger())
        physics->releaseTrigger();
    holding_ = false;
    held_ = 0;
    heldEnters_.clear();
}

int32_t TriggerStatic::writeState(DataStream& stream)
{
    StreamWriter out(stream);
    out.u32(physicsTrigger_).u8(enabled_ ? 1 : 0);
    writePose(out, pose_);
    writeVector(out, size_);
    out.u32(uint32_t(inside_));
    // The name length fits one byte because names are held to 127 characters by the constructor
    // and by readState.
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
    // Everything is read into locals first, so a short or bad stream returns -1 with the trigger
    // unchanged. The length is checked before the name is allocated and read.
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
    holding_ = false;
    held_ = 0;
    heldEnters_.clear();
    // Going through c_str() ends the name at its first zero byte.
    triggerName_ = name.c_str();
    return stream.tell() - start;
}

} // namespace qm
