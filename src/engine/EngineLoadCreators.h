#pragma once

#include "objects/ObjectLoadCreators.h"

namespace qm {

class EngineScenes;
class ObjectRepository;
class SoundSystem;
class DialogDataManager;

// The engine's creators of saved objects. Scenes, physics scenes and sounds can be built;
// each other creator logs why and answers null.
class EngineLoadCreators : public ObjectLoadCreators {
public:
    explicit EngineLoadCreators(ObjectRepository& objects, SoundSystem* sound = nullptr)
        : objects_(objects), sound_(sound)
    {
    }

    void attachScenes(EngineScenes* scenes) { scenes_ = scenes; }
    void attachDialogs(DialogDataManager* dialogs) { dialogs_ = dialogs; }

    GameObject* createSceneForLoading(const char* name) override;
    GameObject* createPhysicsSceneForLoading(const char* name) override;
    GameObject* createPhysicsModelForLoading(const char* name) override;
    GameObject* createPhysicsTriggerForLoading(const char* name) override;
    GameObject* createParticleForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createModelForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createLightForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createSpriteForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createGridForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createDialogForLoading(const char* name, int32_t parentSceneId) override;
    GameObject* createTriggerForLoading(const char* name, uint32_t triggerType, int32_t parentSceneId) override;
    GameObject* createSoundForLoading(const char* name, uint32_t channel, int32_t parentSceneId) override;

private:
    // An object of a kind that lives in a scene: the scene by id, then the creation.
    GameObject* createInScene(const char* kindName, const char* name, int32_t parentSceneId);
    bool hasScene(int32_t id) const;

    ObjectRepository& objects_;
    SoundSystem* sound_;
    EngineScenes* scenes_ = nullptr;
    DialogDataManager* dialogs_ = nullptr;
};

} // namespace qm
