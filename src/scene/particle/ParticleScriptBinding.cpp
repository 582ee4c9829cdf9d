/*
 * Exposes particles to Lua through luabind. Small adapter functions take a Particle reference and
 * forward to its methods or to the shared particle script helpers, and the registration at the end
 * binds them to a class that scripts hold through ScriptRef.
 */
#include "scene/particle/ParticleScriptBinding.h"

#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleScripts.h"
#include "scene/sprite/SpriteScripts.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

bool visible(Particle& particle)
{
    return particle.live();
}

void setVisible(Particle& particle, bool value)
{
    particle.setVisible(value, false);
}

bool paused(Particle& particle)
{
    // Masks a single bit, so other flags that are set don't affect the answer.
    return (particle.flags() & Particle::kPaused) != 0;
}

void setPaused(Particle& particle, bool value)
{
    particle.setPaused(value, false);
}

void reset(Particle& particle)
{
    particle.reset();
}

bool teleport(Particle& particle, const char* waypoint, float distance)
{
    return particle.teleport(waypoint, distance);
}

bool unlink(Particle& particle)
{
    clearParticleLink(particle);
    // Scripts get true whether or not a link existed, so the result can't be used to test for one.
    return true;
}

bool linkObject(Particle& particle, const char* object, const char* bone)
{
    // A null object or bone name becomes an empty string, so the helper never receives a null
    // pointer.
    return particleLinkObject(particle, object ? object : "", bone ? bone : "");
}

bool hideSprite(Particle& particle, const char* sprite)
{
    return particleSpriteHide(particle, sprite ? sprite : "", true);
}

bool showSprite(Particle& particle, const char* sprite)
{
    return particleSpriteHide(particle, sprite ? sprite : "", false);
}

} // namespace

void registerParticleScriptClass(lua_State* state)
{
    using namespace luabind;
    // module without a name puts the class in Lua's global table. luabind::open must already have
    // run on this state.
    module(state)[class_<ScriptRef<Particle>>("Particle")
                      .def("classof", &scriptClassOf<Particle>)
                      .property("visible", scriptMethod<&visible>, scriptSetter<&setVisible>)
                      .property("pause", scriptMethod<&paused>, scriptSetter<&setPaused>)
                      .def("reset", scriptMethod<&reset>)
                      .def("teleport", scriptMethod<&teleport>)
                      .def("unlink", scriptMethod<&unlink>)
                      .def("link_object", scriptMethod<&linkObject>)
                      .def("hide_sprite", scriptMethod<&hideSprite>)
                      .def("show_sprite", scriptMethod<&showSprite>)];
}

} // namespace qm
