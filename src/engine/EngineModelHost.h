/*
 * Declares the bridge between models and the engine, with two free helpers that other code can use
 * without a host. Calls that take a model mostly go through its parent scene, while the others
 * read engine services directly. Voices, script events and similar requests outside the model's
 * own scene go through the world object that the host owns.
 */
#pragma once

#include "engine/EngineModelWorld.h"
#include "model/ModelHost.h"

namespace qm {

class EngineCore;
struct LightSet;
class RenderCore;
class RenderDevice;
class Scene;

// The device mesh models are allocated and drawn on, as it is at the time of the call.
MeshDevice engineMeshDevice(RenderDevice& device, RenderCore& core);
// A light set's colours as the models' materials take them: group 0 lights the outside,
// group 1 the inside.
void lightSetColourGroups(const LightSet& set, std::vector<MaterialColorSet>& out);

// What models use of their scene and the engine: each call finds the model's scene by its id,
// so a model of a released scene gets nothing.
class EngineModelHost final : public ModelHost {
public:
    // The host stores a reference, so the engine must outlive it. Most engine services are checked
    // at each call, so they may be created after the host.
    explicit EngineModelHost(EngineCore& engine) : engine_(engine), world_(engine) {}

    bool hasModelNamed(const Model& model, const char* name) const override;
    GameObject* findObject(const Model& model, const char* name) const override;
    // Gives 1 when the model has no scene.
    int32_t lightSetMode(const Model& model) const override;
    const LightSet* namedLightSet(const char* name) override;
    const LightSet* dynamicLightSet(const Model& model, const Intersection& volume) override;
    const char* lightSetName(const LightSet& set) const override;
    bool collectLights(const Model& model, std::vector<uint32_t>& out, const Intersection& volume,
                       const LightSet* set) override;
    void collectLightsOfVolumes(const Model& model, std::span<std::vector<uint32_t>* const> outs,
                                std::span<const Intersection* const> volumes, const LightSet* set) override;
    // The handle returned is the one deleteLight takes back; 0 means that no light was added.
    uint32_t addLight(const Model& model, const char* name, const char* dataName) override;
    void deleteLight(const Model& model, uint32_t handle) override;
    void deleteParticle(const Model& model, uint32_t handle) override;
    RenderList* renderList() override;
    MeshDevice meshDevice() override;
    ModelCamera* camera(const Model& model) override;
    int32_t cameraMode() const override;
    bool fixedScreen() const override;
    bool visibleOnScreen(const Model& model) const override;
    // On false, x and y are left unchanged.
    bool cursor(float& x, float& y) const override;
    // The distance is both the length of the ray and the limit below which a hit counts.
    bool raycastClosest(const Model& model, const Vector3& origin, const Vector3& direction, float distance,
                        float& hit) override;
    bool receptorDisplay(const Model& model) const override;
    bool gridDisplay(const Model& model) const override;
    bool animationDebug() const override;
    bool controllerDebug() const override;
    void lightSetColours(const LightSet& set, std::vector<MaterialColorSet>& out) const override;
    std::unique_ptr<ModelAnimation> createAnimation(Model& model) override;
    bool registerVisibility(Model& model) override;
    // Can be called after the scene has been released; the model's visibility index is then reset
    // to -1.
    void unregisterVisibility(Model& model) override;
    bool updateVisibility(Model& model) override;
    bool elementVisible(const Model& model, int32_t element) const override;
    void setMirrorPlane(const Vector3& point, const Vector3& normal) override;
    void registerShadows(Model& model, bool caster, bool receiver) override;
    void unregisterShadows(Model& model) override;

    bool findPointWaypoint(const Model& model, const char* name, Pose& out) const override;
    bool findFreeTrailPose(const Model& model, Pose& out) override;
    PhysicsScene* physicsScene(const Model& model) override;
    // The reference is to a member, so it is valid only as long as the host.
    ModelWorld& world() override { return world_; }
    MorphDataManager* morphs() override;
    AnimationTrackerMapManager* trackerMaps() override;

private:
    // Meant for use within one call: keeping the pointer would defeat the fresh lookup that guards
    // against a released scene.
    Scene* sceneOf(const Model& model) const;

    EngineCore& engine_;
    // Held by value and built from the same engine, so it needs no separate setup.
    EngineModelWorld world_;
};

} // namespace qm
