/*
 * Shared helpers for the object tests. The fixture makes an empty repository current, so objects
 * built in a test register there and get ids from 1 up. Test objects answer the game object
 * interface from values the test sets and save a single u32 as their state. The load creators
 * build such objects when a saved section is read and keep a list of the calls, and can be told to
 * fail or to make an extra object first.
 */
#pragma once

#include "support/LogCapture.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/GameObject.h"
#include "objects/ObjectLoadCreators.h"
#include "objects/ObjectRepository.h"
#include "support/RecordingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::test {

// A game object of any kind whose state is one u32 and whose poses the test sets.
class TestObject : public GameObject {
public:
    // kind is a plain integer so that a test can pass a value that names no kind, such as 42. A
    // parent of 0 means no scene.
    TestObject(int32_t kind, std::string_view name, int32_t parent = 0, uint32_t parameter = 0)
        : GameObject(name), kind_(kind), parent_(parent), parameter_(parameter)
    {
    }

    GameObjectKind kind() const override { return GameObjectKind(kind_); }
    uint32_t creationParameter() const override { return parameter_; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return parent_; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream& stream) override { return StreamWriter(stream).u32(state).result(); }
    int32_t readState(DataStream& stream) override
    {
        StreamReader r(stream);
        state = r.u32();
        // The result is the number of bytes read, the four of the u32, or negative when the stream
        // ends too early.
        return r.ok() ? 4 : -1;
    }
    bool isVisible() const override { return visible; }
    // Without a pose the base version answers, which logs that the object has no world position
    // and returns false.
    bool worldMatrix(Pose& out) override { return hasPose ? (out = pose, true) : GameObject::worldMatrix(out); }
    bool boneWorldMatrix(int32_t bone, Pose& out) override
    {
        out = pose;
        // Bone 0 is raised by 1 and bone 1 by 2, so a bone's pose can be told from the object's
        // own and from other bones'. The index is not checked against bones.
        out.translation.y += float(bone + 1);
        return true;
    }
    int32_t boneIndex(const char* bone) override
    {
        // Compares std::string with a C string, so bone must not be null.
        const auto found = std::find(bones.begin(), bones.end(), bone);
        return found == bones.end() ? -1 : int32_t(found - bones.begin());
    }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}

    uint32_t state = 0;
    bool visible = false;
    bool hasPose = false;
    Pose pose;
    std::vector<std::string> bones;

private:
    int32_t kind_;
    int32_t parent_;
    uint32_t parameter_;
};

// Load creators that make TestObjects and note each call as "kind name parent parameter".
class TestCreators : public ObjectLoadCreators {
public:
    GameObject* createSceneForLoading(const char* name) override { return make(GO_SCENE, name, 0, 0); }
    GameObject* createPhysicsSceneForLoading(const char* name) override { return make(GO_PHYSICS_SCENE, name, 0, 0); }
    GameObject* createPhysicsModelForLoading(const char* name) override { return make(GO_PHYSICS_MODEL, name, 0, 0); }
    GameObject* createPhysicsTriggerForLoading(const char* name) override
    {
        return make(GO_PHYSICS_TRIGGER, name, 0, 0);
    }
    GameObject* createParticleForLoading(const char* name, int32_t parent) override
    {
        return make(GO_PARTICLE, name, parent, 0);
    }
    GameObject* createModelForLoading(const char* name, int32_t parent) override { return make(GO_MODEL, name, parent, 0); }
    GameObject* createLightForLoading(const char* name, int32_t parent) override { return make(GO_LIGHT, name, parent, 0); }
    GameObject* createSpriteForLoading(const char* name, int32_t parent) override { return make(GO_SPRITE, name, parent, 0); }
    GameObject* createGridForLoading(const char* name, int32_t parent) override { return make(GO_GRID, name, parent, 0); }
    GameObject* createDialogForLoading(const char* name, int32_t parent) override { return make(GO_DIALOG, name, parent, 0); }
    GameObject* createTriggerForLoading(const char* name, uint32_t type, int32_t parent) override
    {
        // type and parent swap places here: make takes the parent first and then the creation
        // parameter. The sound creator does the same with its channel, so channel 2 in scene 1 is
        // noted as "7 waves 1 2".
        return make(GO_TRIGGER, name, parent, type);
    }
    GameObject* createSoundForLoading(const char* name, uint32_t channel, int32_t parent) override
    {
        return make(GO_SOUND, name, parent, channel);
    }

    std::vector<std::string> calls;
    bool fails = false;
    bool helperFirst = false; // a helper object takes the forced id before the object

private:
    GameObject* make(int32_t kind, const char* name, int32_t parent, uint32_t parameter)
    {
        // Noted before anything is made, so a call that fails is in the list too.
        calls.push_back(std::to_string(kind) + " " + name + " " + std::to_string(parent) + " " + std::to_string(parameter));
        // The extra object registers first and so takes the id the repository had forced for the
        // requested one.
        if (helperFirst)
            new TestObject(GO_MODEL, "helper");
        // Nobody holds these objects by smart pointer: they register with the current repository,
        // and the tests dispose of them through releaseAll.
        return fails ? nullptr : new TestObject(kind, name, parent, parameter);
    }
};

// A repository made current for one test, with the log captured.
class RepositoryTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the repository is complete when it becomes
    // current.
    RepositoryTest() { ObjectRepository::setCurrent(&repository); }
    // Runs before the members are destroyed, so the current pointer is cleared while the
    // repository still exists.
    ~RepositoryTest() override { ObjectRepository::setCurrent(nullptr); }

    // Declared before the repository and so destroyed after it, which keeps the capture in place
    // while the repository shuts down.
    LogCapture log;
    ObjectRepository repository;
};

} // namespace qm::test
