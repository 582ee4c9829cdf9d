#pragma once

#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "physics/PhysicsSurface.h"

#include <memory>
#include <vector>

namespace qm {

class KzGridData;
class PhysicsModel;
class KzPhysicsModelData;
template <class T>
class ResourceRecord;
using PhysicsModelDataRecord = ResourceRecord<KzPhysicsModelData>;
class PhysicsTrigger;
class StreamReader;
class StreamWriter;
class PhysicsSystem;

namespace phys {
class ControllerManager;
class Scene;
} // namespace phys

// The physics of one game scene: its SDK scene stepped in whole fixed steps, its character
// controllers, physics models, physics triggers and surfaces. Main thread only; nothing
// that touches SDK objects runs between simulate and fetchResults.
class PhysicsScene : public GameObject {
public:
    enum Flag : uint32_t { PUSHED = 0x2, SIMULATING = 0x4 };
    static constexpr float kStep = 0.0125f;
    static constexpr double kMaxBanked = 0.0625;

    // A physics scene without game scene (save loading); system null: the current one.
    explicit PhysicsScene(std::string_view name, PhysicsSystem* system = nullptr);
    // The physics scene of a game scene, named after it.
    explicit PhysicsScene(const GameObject& gameScene, PhysicsSystem* system = nullptr);
    ~PhysicsScene() override;

    GameObjectKind kind() const override { return GO_PHYSICS_SCENE; }
    const char* displayName() const override;
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool lightingChanged() override { return true; }
    void release() override { releaseScene(); }
    bool releaseScene();

    bool createNxScene(bool software, bool multithreaded);
    bool setupCollisionGroups();
    bool attachRestoredScene(phys::Scene* scene);
    // The SDK went away: every pointer into it is dropped.
    void forgetSdk();

    // One fixed sub-step: simulation in whole steps, then waiting for its results.
    void simulate(const FrameTimeStep& step);
    void fetchResults();
    // After a restore: what is inside a trigger now is not reported as entering again.
    void settleTriggers();
    int32_t stepsSimulated() const { return stepsSimulated_; }
    double accumulator() const { return accumulator_; }

    // Members: a physics model without owner Model (null silently when no ".fh4" exists).
    PhysicsModel* createPhysicsModel(const char* name);
    // A physics model of a scene model, at the model's scale (null silently without ".fh4").
    PhysicsModel* createPhysicsModelFor(const char* name, GameObject& owner, const Vector3& scale);
    // Null when a physics trigger of that name is listed already.
    PhysicsTrigger* createPhysicsTrigger(const char* name, GameObject& trigger);
    PhysicsTrigger* findPhysicsTrigger(const char* name) const;
    // Take the member out of the scene and its SDK objects down at once; the object itself
    // goes to ObjectRelease. False (logged) when the scene does not list it.
    bool deletePhysicsTrigger(PhysicsTrigger* trigger);
    bool deletePhysicsModel(PhysicsModel* model);
    const std::vector<uint32_t>& models() const { return models_; }
    // The physics model an entry of the list names; null when it names none (a broken save
    // can name an object of another kind).
    PhysicsModel* modelAt(size_t index) const;
    // Deletes every model of the list; entries that name no physics model are dropped.
    void deleteAllModels();
    const std::vector<uint32_t>& triggers() const { return triggers_; }

    // Queries. Distances along a unit direction; a miss gives maxDistance, normal unchanged.
    float raycastClosest(const Vector3& origin, const Vector3& direction, Vector3& normal, float maxDistance,
                         uint32_t groups);
    const PhysicsSurface* surfaceBelow(const Vector3& point, float maxDistance, uint32_t groups);
    // An oriented box of the given size (y counted from its centre, x and z whole).
    bool overlapBox(const Pose& box, const Vector3& size, uint32_t groups);
    // Adds to `blocked` the walk-grid cells that the path-marking elements of the models
    // stand on (within `tolerance` above the cell floor), and every cell looked at to
    // `visited` when given; neither list gets a cell twice. False when a model is missing.
    bool markPathGrid(std::vector<uint32_t>& blocked, const KzGridData& grid, float tolerance,
                      std::vector<uint32_t>* visited);

    // Surfaces: the material index of a name, creating the scene surface on first use.
    uint16_t surfaceIndex(const char* name);
    const std::vector<PhysicsSurface>& surfaces() const { return surfaces_; }
    void releaseSurfaces();
    // The surfaces database is about to be cleared, or was: records are dropped or found again.
    void forgetSurfaceRecords();
    void refreshSurfaceRecords();

    uint32_t flags() const { return flags_; }
    bool isSimulating() const { return (flags_ & SIMULATING) != 0; }
    bool isPushed() const { return (flags_ & PUSHED) != 0; }
    void setPushed(bool pushed);
    phys::Scene* nxScene() const { return nxScene_; }
    phys::ControllerManager& controllers() { return *controllers_; }
    PhysicsSystem* system() const { return system_; }
    GameObject* gameScene() const;
    uint32_t gameSceneHandle() const { return gameScene_; }
    float slopeLimit() const { return slopeLimit_; }
    float skinWidth() const { return skinWidth_; }
    float stepOffset() const { return stepOffset_; }

private:
    PhysicsModelDataRecord* findModelData(const char* name);
    PhysicsModel* addModel(PhysicsModel* model, const char* name, const char* failure, const Vector3& scale);
    PhysicsSurface createSurface(const char* name);
    void releaseSurface(const PhysicsSurface& surface);
    int32_t writeSurfaces(StreamWriter& out) const;
    void readSurfaces(StreamReader& in);
    bool pushMembers();
    bool popMembers();

    uint32_t flags_ = 0;
    double accumulator_ = 0.0;
    std::unique_ptr<phys::ControllerManager> controllers_;
    float slopeLimit_;
    float skinWidth_ = 0.05f;
    float stepOffset_ = 0.4f;
    phys::Scene* nxScene_ = nullptr;
    uint32_t gameScene_ = 0;
    std::vector<uint32_t> models_;
    std::vector<uint32_t> triggers_;
    std::vector<PhysicsSurface> surfaces_;
    PhysicsSystem* system_;
    int32_t stepsSimulated_ = 0;
};

} // namespace qm
