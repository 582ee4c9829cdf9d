#pragma once

// A small physics world a snapshot is restored into: a scene with a falling crate, a
// character's capsule and a trigger box, made from physics data in a package of the run's
// folder. The restore harness and its seed both use it; the package is made once.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "objects/GameObject.h"
#include "objects/ObjectRepository.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsTrigger.h"
#include "physics/PhysicsTriggerEvents.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"
#include "support/RecordingSession.h"

#include <fstream>
#include <memory>

namespace qm::fuzz {

// The game scene, the character's model and the game trigger, by kind.
class RestoreStandIn final : public GameObject,
                             public PhysicsOwner,
                             public PhysicsTriggerEvents,
                             public PhysicsTriggerVolume {
public:
    // One class plays scene, character and trigger; the instances differ only in kind and name.
    RestoreStandIn(GameObjectKind kind, const char* name) : GameObject(name), kind_(kind) {}
    GameObjectKind kind() const override { return kind_; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    // Succeeds with a default pose, so the owners stay where they are whatever the simulation
    // does.
    bool worldMatrix(Pose& out) override
    {
        out = Pose{};
        return true;
    }
    // The update calls report success and do no work, so no owner's answer stops a step.
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}
    int32_t physicsControllerType() const override { return 1; }
    bool givePhysicsController(uint32_t) override { return true; }
    void setPhysicsBits(uint32_t, uint32_t) override {}
    bool physicsPoseChanged(int32_t) override { return false; }
    void onObjectEnter(GameObject&, GameObject&) override {}
    void onObjectLeave(GameObject&, GameObject&) override {}
    Pose triggerWorldMatrix() const override { return Pose{}; }
    Vector3 triggerSize() const override { return {1, 1, 1}; }

private:
    GameObjectKind kind_;
};

// The package of the physics data and the resource services over it: written, found and
// indexed once for the run, shared by every world.
class PhysicsRestoreFiles {
public:
    static PhysicsRestoreFiles& shared()
    {
        // Built on the first call and kept until exit; later worlds get the same index without
        // touching the disk again.
        static PhysicsRestoreFiles files;
        return files;
    }

    // Declaration order matters: db is built over paths, and context over db, clocks and session.
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    test::RecordingSession session;
    ResourceContext context{db, clocks, session};

private:
    PhysicsRestoreFiles()
    {
        writePackage(); // before the paths, which read the package rules
        paths.setupFor(folder().engine("game.exe"), folder().engine("appdata"));
        // Indexes the package, so it has to follow both the writing and the path setup.
        db.build();
    }
    static PackageWriter::File file(const char* extension, const char* name, MemoryStream& bytes)
    {
        return {extension, "", name, {bytes.data(), bytes.data() + bytes.size()}, 0, true};
    }
    // Stores one body as two package entries of the same name, .fh4 for the header and .fkz for
    // the data. The body's id is that name too, and the worlds ask for their models by it.
    static void add(PackageWriter& writer, const char* name, std::unique_ptr<KzPhysicsRigit> rigit)
    {
        KzPhysicsModelData data;
        rigit->id = name;
        rigit->materials = {"stone"};
        rigit->mass = 1.0f;
        data.rigits.push_back(std::move(rigit));
        MemoryStream header, body;
        data.writeHeader(header);
        data.writeData(body);
        writer.add(file(".fh4", name, header));
        writer.add(file(".fkz", name, body));
    }
    static void writePackage()
    {
        // The temporary stream closes at the end of this statement, so the rules are on disk
        // before the paths are set up.
        std::ofstream(folder().native("data.txt")) << "[physics#.pak]\nphysics.fh4 >> physics\\*.txt\n";
        PackageWriter writer(0, 0);
        auto crate = std::make_unique<KzPhysicsRigit_BOX>();
        crate->size = {0.5f, 0.5f, 0.5f};
        crate->rigitToParent.translation = {2, 3, 0};
        add(writer, "crate", std::move(crate));
        auto body = std::make_unique<KzPhysicsRigit_CAPSULE>();
        // Marks the capsule as a character's; the world creates it for the hero, while the crate
        // has no owner.
        body->flags = KzPhysicsRigit::CONTROLLER;
        body->group = 2;
        body->capsuleHeight = 1.2f;
        body->capsuleRadius = 0.3f;
        add(writer, "body", std::move(body));
        writer.save(folder().engine("physics000.pak"));
    }
};

class PhysicsRestoreWorld {
public:
    PhysicsRestoreWorld()
    {
        // Comes before any object is made, since teardown looks the models and triggers up in this
        // repository by id.
        ObjectRepository::setCurrent(&objects);
        files.session.reports.clear(); // the shared session keeps no history between inputs
        system = std::make_unique<PhysicsSystem>(files.db, files.context);
        gameScene = std::make_unique<RestoreStandIn>(GO_SCENE, "yard");
        hero = std::make_unique<RestoreStandIn>(GO_MODEL, "hero");
        gate = std::make_unique<RestoreStandIn>(GO_TRIGGER, "gate");
        scene = std::make_unique<PhysicsScene>(*gameScene, system.get());
        scene->createNxScene(true, false);
        scene->createPhysicsModel("crate");
        scene->createPhysicsModelFor("body", *hero, {1, 1, 1});
        // Creation can return null; the world then simply has no trigger.
        if (PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", *gate))
            trigger->create();
    }
    ~PhysicsRestoreWorld()
    {
        // Loops over a copy of the ids, because deleting a trigger may change the scene's own
        // list. The models below are handled the same way.
        for (uint32_t id : std::vector<uint32_t>(scene->triggers()))
            scene->deletePhysicsTrigger(static_cast<PhysicsTrigger*>(objects.find(int32_t(id))));
        for (uint32_t id : std::vector<uint32_t>(scene->models()))
            scene->deletePhysicsModel(static_cast<PhysicsModel*>(objects.find(int32_t(id))));
        // Only after its triggers and models are gone is the scene released, and only then do the
        // owners they refer to go.
        scene->releaseScene();
        scene.reset();
        gate.reset();
        hero.reset();
        gameScene.reset();
        // The system gives up its models before the SDK, and is itself destroyed last of the
        // physics objects.
        system->releaseModels();
        system->releaseSdk();
        system.reset();
        // Left until here so that the objects destroyed above still find their repository current.
        ObjectRepository::setCurrent(nullptr);
    }
    PhysicsRestoreWorld(const PhysicsRestoreWorld&) = delete;
    PhysicsRestoreWorld& operator=(const PhysicsRestoreWorld&) = delete;

    // Declared first, because the constructor needs the shared files to exist before it makes the
    // system.
    PhysicsRestoreFiles& files = PhysicsRestoreFiles::shared();
    ObjectRepository objects;
    std::unique_ptr<PhysicsSystem> system;
    std::unique_ptr<RestoreStandIn> gameScene, hero, gate;
    // Declared last, so default destruction would also drop the scene before its owners and the
    // system.
    std::unique_ptr<PhysicsScene> scene;
};

} // namespace qm::fuzz
