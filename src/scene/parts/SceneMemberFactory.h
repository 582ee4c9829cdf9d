#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <string>

namespace qm {

class GameObject;
class Scene;
struct LightSet;
class ModelProperty;

// Builds the member objects of a scene whose classes sit above it or come later (models,
// sprites, particles, lights, dialogs, grids). Each create answers a new repository object
// or null; each initialise answers whether the object is usable.
class SceneMemberFactory {
public:
    virtual ~SceneMemberFactory() = default;

    virtual GameObject* createModel(Scene& scene, const char* dataName, const char* name) = 0;
    virtual bool initializeModel(GameObject& model, const Pose& pose, uint32_t flag) = 0;
    virtual void applyModelProperty(GameObject& model, const ModelProperty& property) = 0;
    virtual void applyModelLightSet(GameObject& model, const LightSet& set) = 0;
    virtual GameObject* createSprite(Scene& scene, const char* sourceName, const char* name) = 0;
    virtual bool initializeSprite(GameObject& sprite, const Pose& pose) = 0;
    virtual GameObject* createParticle(Scene& scene, const char* dataName, const char* name) = 0;
    virtual bool initializeParticle(GameObject& particle, const Pose& pose, const Vector3& size) = 0;
    virtual GameObject* createLight(Scene& scene, const char* dataName, const char* name) = 0;
    // A dialog's full name as its data name and label; false when it has no label.
    virtual bool splitDialogName(const char* name, std::string& dataName, std::string& label) = 0;
    virtual GameObject* createDialog(Scene& scene, const char* dataName, const char* label) = 0;
    virtual GameObject* createGrid(Scene& scene, const char* name) = 0;
};

} // namespace qm
