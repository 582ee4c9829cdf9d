/*
 * Detaches a particle from its link target, or ties it to a bone of a named model in its own
 * scene, by way of the particle's link object.
 */
#include "scene/particle/ParticleScripts.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"

namespace qm {

void clearParticleLink(Particle& particle)
{
    // An empty link record: no target, no bone.
    MemoryStream empty;
    StreamWriter out(empty);
    out.u32(0);
    writePose(out, Pose{});
    out.u16(0);
    // Writing left the position at the end of the record; without the rewind the link would start
    // reading there.
    empty.setPosition(0);
    particle.link().read(empty);
}

bool particleLinkObject(Particle& particle, const char* object, const char* bone)
{
    // A particle outside a scene takes the same failure path as an unknown name.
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
