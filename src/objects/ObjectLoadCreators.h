#pragma once

#include <cstdint>

namespace qm {

class GameObject;

// The load creators the object-section reader calls, one per saved kind; each
// answers the new object or null after logging why. The engine core implements them.
class ObjectLoadCreators {
public:
    virtual ~ObjectLoadCreators() = default;

    virtual GameObject* createSceneForLoading(const char* name) = 0;
    virtual GameObject* createPhysicsSceneForLoading(const char* name) = 0;
    virtual GameObject* createPhysicsModelForLoading(const char* name) = 0;
    virtual GameObject* createPhysicsTriggerForLoading(const char* name) = 0;
    virtual GameObject* createParticleForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createModelForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createLightForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createSpriteForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createGridForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createDialogForLoading(const char* name, int32_t parentSceneId) = 0;
    virtual GameObject* createTriggerForLoading(const char* name, uint32_t triggerType, int32_t parentSceneId) = 0;
    virtual GameObject* createSoundForLoading(const char* name, uint32_t channel, int32_t parentSceneId) = 0;
};

} // namespace qm
