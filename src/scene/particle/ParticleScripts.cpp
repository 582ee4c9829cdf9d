#include "scene/particle/ParticleScripts.h"

#include "core/log/Log.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"

namespace qm {

bool particleLinkObject(Particle& particle, const char* object, const char* bone)
{
    GameObject* target = particle.scene() ? particle.scene()->findModel(object) : nullptr;
    if (!target) {
        Log::error("Can't find game object with name [%s]", object);
        return Log::error("Particle [%s] link: Can't find parent object [%s] to link", particle.instanceName().c_str(),
                          object);
    }
    if (!particle.link().set(bone, target, Pose{}))
        return Log::error("Particle [%s] link: Fail link to [%s] bone [%s]", particle.instanceName().c_str(), object,
                          bone);
    return true;
}

} // namespace qm
