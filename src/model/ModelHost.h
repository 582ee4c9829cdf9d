#pragma once

#include "core/math/Pose.h"
#include "model/KzMesh.h"
#include "render/material/Material.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {

class GameObject;
class Intersection;
class Model;
class ModelAnimation;
class ModelWorld;
class AnimationTrackerMapManager;
class MorphDataManager;
class PhysicsScene;
class RenderList;
struct LightSet;

// What a model uses of the current scene camera; the cameras are built above the models.
class ModelCamera {
public:
    virtual ~ModelCamera() = default;
    virtual Vector3 position() const = 0;
    // The camera's stored direction: points in front of the camera have a negative dot.
    virtual Vector3 direction() const = 0;
    // Near enough to be drawn (distance to the volume's centre minus its radius).
    virtual bool isWithinDistance(const Intersection& volume) const = 0;
    virtual bool inViewVolume(const Intersection& volume) const = 0;
    // On the 1024 x 768 virtual screen; points behind the camera get 20000 added.
    virtual Vector3 projectToScreen(const Vector3& point) const = 0;
    virtual float actionRange() const = 0;
    virtual float viewVolumeParameter() const = 0;
    virtual void setViewVolume(float range, float parameter) = 0;
    virtual void updateViewVolume() = 0;
    // Offers the model's action zone to the camera, which keeps the best candidate.
    virtual void testActionPoint(Model& model, int32_t zone) = 0;
};

// What a model uses of its scene and the engine around it; the engine implements it over
// the model's scene (found by its id), so one host serves every scene.
class ModelHost {
public:
    virtual ~ModelHost() = default;

    virtual bool hasModelNamed(const Model& model, const char* name) const = 0;
    // A model, light, particle or sprite of the model's scene.
    virtual GameObject* findObject(const Model& model, const char* name) const = 0;
    // The scene's light-set mode (time of day).
    virtual int32_t lightSetMode(const Model& model) const = 0;
    // null when the library has none of that name.
    virtual const LightSet* namedLightSet(const char* name) = 0;
    // The scene's light set for a volume; null when none can be built.
    virtual const LightSet* dynamicLightSet(const Model& model, const Intersection& volume) = 0;
    virtual const char* lightSetName(const LightSet& set) const = 0;
    // The set's colour groups as materials take them, into `out` (its storage reused); none
    // leaves the materials' colours.
    virtual void lightSetColours(const LightSet&, std::vector<MaterialColorSet>& out) const { out.clear(); }
    virtual bool collectLights(const Model& model, std::vector<uint32_t>& out, const Intersection& volume, const LightSet* set) = 0;
    // The same for several volumes of the model, each into its own list.
    virtual void collectLightsOfVolumes(const Model& model, std::span<std::vector<uint32_t>* const> outs,
                               std::span<const Intersection* const> volumes, const LightSet* set)
    {
        for (size_t k = 0; k < outs.size() && k < volumes.size(); ++k)
            collectLights(model, *outs[k], *volumes[k], set);
    }
    // A light made from a model's light record, or 0; deleted again by handle.
    virtual uint32_t addLight(const Model& model, const char* name, const char* dataName) = 0;
    virtual void deleteLight(const Model& model, uint32_t handle) = 0;
    virtual void deleteParticle(const Model& model, uint32_t handle) = 0;

    // Where the resources' render entries are listed; null without a renderer.
    virtual RenderList* renderList() = 0;
    // The device meshes are drawn on, as it is now.
    virtual MeshDevice meshDevice() = 0;
    virtual ModelCamera* camera(const Model& model) = 0;
    // The effective camera mode (11 while camera commands play).
    virtual int32_t cameraMode() const = 0;
    // Fixed-screen mode: the 2d camera mode while no camera commands play. Models are drawn
    // in the order of their distance from the camera among the screen's sprites, and the
    // current screen's sprite may hide them.
    virtual bool fixedScreen() const { return false; }
    // False when the current screen's sprite hides the model.
    virtual bool visibleOnScreen(const Model&) const { return true; }
    virtual bool cursor(float& x, float& y) const = 0;
    // The distance to the closest hit of the occluding groups, false without one.
    virtual bool raycastClosest(const Model& model, const Vector3& origin, const Vector3& direction, float distance, float& hit) = 0;
    virtual bool receptorDisplay(const Model& model) const = 0;
    virtual bool gridDisplay(const Model& model) const = 0;
    virtual bool animationDebug() const { return false; }
    // Controller debugging: animation events are logged as they run.
    virtual bool controllerDebug() const { return false; }
    // The pose of the point waypoint of that name in the model's scene; false when none.
    virtual bool findPointWaypoint(const Model&, const char*, Pose&) const { return false; }
    // A free place on the current scene's trail for a model that follows the main character.
    virtual bool findFreeTrailPose(const Model&, Pose&) { return false; }

    // The model's animation controller; none where nothing animates.
    virtual std::unique_ptr<ModelAnimation> createAnimation(Model& model);
    // The scene's visibility block: registration, the test after a move, and whether the
    // current camera's walk reaches an element.
    virtual bool registerVisibility(Model&) { return false; }
    virtual void unregisterVisibility(Model&) {}
    virtual bool updateVisibility(Model&) { return false; }
    virtual bool elementVisible(const Model&, int32_t) const { return true; }
    // A reflecting element's plane for this frame's water reflection.
    virtual void setMirrorPlane(const Vector3&, const Vector3&) {}
    // The model's place in its scene's shadow registry: taken on push as its flags ask (a
    // place already held, as after a load, is kept), given up on pop.
    virtual void registerShadows(Model&, bool /*caster*/, bool /*receiver*/) {}
    virtual void unregisterShadows(Model&) {}
    // The physics scene of the model's scene; null without one.
    virtual PhysicsScene* physicsScene(const Model&) { return nullptr; }
    // Sounds, particles, script variables and the controller a model's speech and
    // animation events reach; neutral answers by default.
    virtual ModelWorld& world();
    // The lip-sync database; none where models do not speak.
    virtual MorphDataManager* morphs() { return nullptr; }
    // The bone maps of head tracking; none: every tracked bone keeps its table weight.
    virtual AnimationTrackerMapManager* trackerMaps() { return nullptr; }
};

} // namespace qm
