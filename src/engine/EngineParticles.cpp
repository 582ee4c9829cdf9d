/*
 * Sets up particles, sprites and waypoints for the scenes and creates objects of the first two
 * kinds. The connecting step builds the data manager and the hosts, fills two resource slots of
 * the render core and registers the script classes. The create functions rely on those hosts, so
 * it must run first. Creation and placing are separate steps: an object is made in a scene, then
 * given its pose by the matching initialize function.
 */
#include "engine/EngineCore.h"

#include "engine/EngineParticleHost.h"
#include "engine/EngineScenes.h"
#include "engine/EngineSpriteHost.h"
#include "engine/EngineWaypointHost.h"
#include "model/ModelDataManager.h"
#include "render/RenderCore.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleScriptBinding.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteScriptBinding.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

namespace qm {

// The engine owns the particle effects; the render core reaches them through its slot.
void EngineScenes::connectParticles()
{
    particleData = std::make_unique<ParticleDataManager>(*engine_.resourceDatabase, *engine_.resources);
    particleHost = std::make_unique<EngineParticleHost>(engine_);
    // The render core is given a raw pointer to this adapter, so the member must stay alive as
    // long as the slot is filled.
    particleSlot_ = std::make_unique<RenderResourceManagerOf<ParticleDataManager>>(*particleData);
    engine_.renderCore->setResourceManager(RenderResourceSlot::Particle, particleSlot_.get());
    engine_.scriptHost->registrations().set(ScriptRegistrations::kParticle, registerParticleScriptClass);
    // Kept in a local of the concrete type until its screen quad has been handed over. The later
    // move transfers ownership only, so the address given to the render core stays valid.
    auto sprites = std::make_unique<EngineSpriteHost>(engine_);
    engine_.renderCore->setResourceManager(RenderResourceSlot::Sprite, &sprites->screenQuad());
    spriteHost = std::move(sprites);
    engine_.scriptHost->registrations().set(ScriptRegistrations::kSprite, registerSpriteScriptClass);
    waypointHost = std::make_unique<EngineWaypointHost>(engine_);
    // A global raw pointer; waypointHost keeps the ownership.
    KzPose_Instance::setInstanceHost(waypointHost.get());
}

GameObject* EngineScenes::createParticle(Scene& scene, const char* dataName, const char* name)
{
    // A null data name is looked up as an empty one, while the object's own name is passed on as
    // it is.
    return Particle::createInScene(false, particleData->findOrCreate(dataName ? dataName : ""), *particleHost, &scene,
                                   name);
}

bool EngineScenes::initializeParticle(GameObject& particle, const Pose& pose, const Vector3& size)
{
    auto& object = static_cast<Particle&>(particle);
    // The result is held back so that the size is set after initialization in either case, even
    // when that failed.
    const bool result = object.initialize(pose, false);
    object.setSize(size);
    return result;
}

GameObject* EngineScenes::createParticleForLoading(Scene& scene, const char* dataName)
{
    // The leading true marks creation for loading, and no name is given; otherwise this matches
    // createParticle.
    return Particle::createInScene(true, particleData->findOrCreate(dataName ? dataName : ""), *particleHost, &scene,
                                   nullptr);
}

// Sprites read their sprite models through the model resources.
GameObject* EngineScenes::createSprite(Scene& scene, const char* sourceName, const char* name)
{
    // Sprites depend on the model resources, so connectModels must have run; until then there is
    // no sprite.
    if (!engine_.modelData)
        return nullptr;
    return Sprite::createInScene(false, engine_.modelData->findOrCreate(sourceName ? sourceName : ""), *spriteHost,
                                 &scene, name);
}

bool EngineScenes::initializeSprite(GameObject& sprite, const Pose& pose)
{
    // The cast is unchecked, so the object must be a Sprite.
    return static_cast<Sprite&>(sprite).initialize(pose);
}

GameObject* EngineScenes::createSpriteForLoading(Scene& scene, const char* sourceName)
{
    if (!engine_.modelData)
        return nullptr;
    // As in createSprite, but marked for loading and without a name.
    return Sprite::createInScene(true, engine_.modelData->findOrCreate(sourceName ? sourceName : ""), *spriteHost,
                                 &scene, nullptr);
}

} // namespace qm
