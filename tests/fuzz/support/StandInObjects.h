/*
 * Lets code that creates, saves and loads game objects run without their real classes. The
 * creators answer each request with a new StandIn of the asked kind, which keeps the name and
 * parent it was given and carries one number as its state. Its push, pop and update calls report
 * success and do nothing else. QuietSession supplies a loader lock and drops progress reports.
 */
#pragma once

#include "core/session/LoadingSession.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/GameObject.h"
#include "objects/ObjectLoadCreators.h"

#include <cstdint>
#include <mutex>

namespace qm::fuzz {

// A game object of any kind whose state is one u32.
class StandIn final : public qm::GameObject {
public:
    StandIn(qm::GameObjectKind kind, const char* name, std::int32_t parent)
        : GameObject(name), kind_(kind), parent_(parent)
    {
    }
    qm::GameObjectKind kind() const override { return kind_; }
    const char* displayName() const override { return name(); }
    std::int32_t parentSceneId() const override { return parent_; }
    bool push() override { return true; }
    bool pop() override { return true; }
    // Writes the number readState took, so a loaded state goes out again unchanged; an object that
    // has read nothing writes 0.
    std::int32_t writeState(qm::DataStream& stream) override { return qm::StreamWriter(stream).u32(state_).result(); }
    // Answers the four bytes of the u32, or -1 when the reader failed. The member is assigned
    // before that check, so after a failure it holds whatever u32() returned.
    std::int32_t readState(qm::DataStream& stream) override
    {
        qm::StreamReader reader(stream);
        state_ = reader.u32();
        return reader.ok() ? 4 : -1;
    }
    bool subStepUpdate(const qm::FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const qm::FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const qm::FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    // Leaves the object alive; deleting it is up to whoever took the pointer from a creator.
    void release() override {}

private:
    qm::GameObjectKind kind_;
    std::int32_t parent_;
    std::uint32_t state_ = 0;
};

// Load creators that make stand-ins of every kind.
class StandInCreators final : public qm::ObjectLoadCreators {
public:
    // Scenes and the three physics kinds are asked for without a parent id, so they store 0.
    qm::GameObject* createSceneForLoading(const char* n) override { return make(qm::GO_SCENE, n, 0); }
    qm::GameObject* createPhysicsSceneForLoading(const char* n) override { return make(qm::GO_PHYSICS_SCENE, n, 0); }
    qm::GameObject* createPhysicsModelForLoading(const char* n) override { return make(qm::GO_PHYSICS_MODEL, n, 0); }
    qm::GameObject* createPhysicsTriggerForLoading(const char* n) override
    {
        return make(qm::GO_PHYSICS_TRIGGER, n, 0);
    }
    qm::GameObject* createParticleForLoading(const char* n, std::int32_t p) override { return make(qm::GO_PARTICLE, n, p); }
    qm::GameObject* createModelForLoading(const char* n, std::int32_t p) override { return make(qm::GO_MODEL, n, p); }
    qm::GameObject* createLightForLoading(const char* n, std::int32_t p) override { return make(qm::GO_LIGHT, n, p); }
    qm::GameObject* createSpriteForLoading(const char* n, std::int32_t p) override { return make(qm::GO_SPRITE, n, p); }
    qm::GameObject* createGridForLoading(const char* n, std::int32_t p) override { return make(qm::GO_GRID, n, p); }
    qm::GameObject* createDialogForLoading(const char* n, std::int32_t p) override { return make(qm::GO_DIALOG, n, p); }
    qm::GameObject* createTriggerForLoading(const char* n, std::uint32_t, std::int32_t p) override
    {
        return make(qm::GO_TRIGGER, n, p);
    }
    qm::GameObject* createSoundForLoading(const char* n, std::uint32_t, std::int32_t p) override
    {
        return make(qm::GO_SOUND, n, p);
    }

private:
    // Keeps no pointer to what it makes: the caller owns the object, and a repeated name simply
    // gives a second one.
    static qm::GameObject* make(qm::GameObjectKind kind, const char* name, std::int32_t parent)
    {
        return new StandIn(kind, name, parent);
    }
};

// A game session that shows no progress.
class QuietSession final : public qm::LoadingSession {
public:
    void updateProgress(std::int32_t, float) override {}
    // Recursive, so a thread that already holds the lock can take it again.
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};


} // namespace qm::fuzz
