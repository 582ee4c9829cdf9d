#pragma once

#include "physics/KzPhysicsModelData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class FilePackageDBData;
class TimeManager;
class PhysicsContactReportsController;
class PhysicsErrorReporter;
class PhysicsReportsController;
class PhysicsReportsTrigger;
class PhysicsScene;
class SurfaceDataManager;
struct ResourceContext;

namespace phys {
class Sdk;
}

// The one owner of the physics SDK for the run: created on first use, released at
// shutdown. Holds the report callbacks every scene is given, the stack of pushed physics
// scenes, the physics model data and the surfaces database. Main thread only.
class PhysicsSystem {
public:
    // backend: the physics layer's backend by name.
    PhysicsSystem(FilePackageDBData& database, ResourceContext& resources, std::string backend = "bullet");
    ~PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system physics objects made without one use; null until set.
    static PhysicsSystem* current();
    static void setCurrent(PhysicsSystem* system);

    // The SDK, created when first asked for; null (after a message) when it cannot be made.
    phys::Sdk* getSdk();
    bool createSdk();
    // Releases the SDK and everything in it. False when scenes are still pushed: they are
    // told the SDK is gone so none of them uses it again.
    bool releaseSdk();
    bool hasSdk() const { return sdk_ != nullptr; }

    bool pushScene(PhysicsScene& scene);
    bool popScene(PhysicsScene& scene);
    const std::vector<uint32_t>& sceneStack() const { return sceneStack_; }

    // The physics snapshot of save games: a u32 length and the image of every SDK object
    // (length 0 without an SDK). Loading releases the SDK, makes a new one from the image and
    // hands each object back to its physics object; -1 or a stream result on failure.
    int32_t saveState(DataStream& stream);
    int32_t loadState(DataStream& stream);
    // Every physics scene of this system in the object repository.
    void forEachScene(const std::function<void(PhysicsScene&)>& visit);

    PhysicsModelDataManager& models() { return *models_; }
    FilePackageDBData& database() { return database_; }
    SurfaceDataManager& surfaces() { return *surfaces_; }
    // The physics model data (their resource manager's release-all).
    void releaseModels();

    // Path-grid marking tests a box of this many cells' edges around each cell
    // (configuration [grid] grid_collision_mult_offset).
    float gridCollisionMultOffset() const { return gridCollisionMultOffset_; }
    void setGridCollisionMultOffset(float value) { gridCollisionMultOffset_ = value; }

    PhysicsErrorReporter& errorReporter() { return *errorReporter_; }
    PhysicsReportsTrigger& triggerReport() { return *triggerReport_; }
    PhysicsReportsController& controllerReport() { return *controllerReport_; }
    PhysicsContactReportsController& contactReport() { return *contactReport_; }

private:
    void forgetSdkInObjects();

    FilePackageDBData& database_;
    const TimeManager& clocks_;
    std::string backend_;
    std::unique_ptr<PhysicsErrorReporter> errorReporter_;
    std::unique_ptr<phys::Sdk> sdk_;
    std::unique_ptr<PhysicsReportsTrigger> triggerReport_;
    std::unique_ptr<PhysicsReportsController> controllerReport_;
    std::unique_ptr<PhysicsContactReportsController> contactReport_;
    std::vector<uint32_t> sceneStack_;
    std::unique_ptr<PhysicsModelDataManager> models_;
    std::unique_ptr<SurfaceDataManager> surfaces_;
    float gridCollisionMultOffset_ = 1.5f;
};

} // namespace qm
