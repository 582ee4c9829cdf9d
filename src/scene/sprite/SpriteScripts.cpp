/*
 * Carries out the script calls on sprites: finding elements, listing names and editing the two
 * hide lists. Elements are found by name through the model and then changed in the sprite's own
 * state vector, so an index has to be valid in both. Hide lists store object ids, not pointers; a
 * name is turned into an id when an entry is made, and an id back into a name when a script asks
 * for it.
 */
#include "scene/sprite/SpriteScripts.h"

#include "core/log/Log.h"
#include "model/KzModelSprite.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/sprite/Sprite.h"

namespace qm {

bool spriteElementShow(Sprite& sprite, const char* element, bool show)
{
    const int32_t index = sprite.findElement(element);
    const char* name = sprite.instanceName().c_str();
    // The index is also tested against the state vector, which is separate from the model's
    // element list and may be shorter.
    if (index < 0 || size_t(index) >= sprite.elements().size()) {
        Log::error(show ? "ELEMENT_SHOW: Can't find element with name [%s] in sprite [%s]"
                        : "ELEMENT_HIDE: Can't find element with name [%s] in sprite [%s]",
                   element, name);
        return false;
    }
    Log::info(show ? "Script call: Show element [%s] for sprite [%s]" : "Script call: Hide element [%s] for sprite [%s]",
              element, name);
    // Goes through the sprite instead of setting the flag here, so that the sprite can do what
    // belongs to the change.
    sprite.setElementVisible(sprite.elements()[size_t(index)], show);
    return true;
}

bool spriteElementVisible(Sprite& sprite, const char* element)
{
    const int32_t index = sprite.findElement(element);
    if (index < 0 || size_t(index) >= sprite.elements().size())
        return Log::error("ELEMENT_VISIBLE: Can't find element with name [%s] in sprite [%s]", element,
                          sprite.instanceName().c_str());
    // This is the element's own flag: an element of a hidden sprite can still answer true.
    return (sprite.elements()[size_t(index)].flags & SpriteElementState::kVisible) != 0;
}

int32_t spriteElementCount(const Sprite& sprite)
{
    // Counted from the model and not from the states, to match the range that spriteElementName
    // accepts.
    const KzModelSprite* model = sprite.model();
    return model ? int32_t(model->sprites.size()) : 0;
}

std::string spriteElementName(const Sprite& sprite, int32_t index)
{
    const KzModelSprite* model = sprite.model();
    if (!model)
        return "NOT LOADED";
    // An index outside the model names nothing.
    if (index < 0 || size_t(index) >= model->sprites.size())
        return "";
    return model->sprites[size_t(index)].id;
}

std::string spriteListedName(Sprite& sprite, bool particles, int32_t index)
{
    const std::vector<int32_t>& list = particles ? sprite.particleHideList() : sprite.objectHideList();
    // Valid indexes run from 0 to size less 1, so an empty list refuses all of them. The script
    // gets "none" and an error, not a failed call.
    if (index < 0 || size_t(index) >= list.size()) {
        Log::scriptError(particles ? "Sprite [%s]: Invalid hide particle list index"
                                   : "Sprite [%s]: Invalid hide object list index",
                         sprite.instanceName().c_str());
        return "none";
    }
    // The id is looked up afresh on each call, so an object that has gone meanwhile yields "none"
    // and no dangling pointer.
    const GameObject* object = ObjectRepository::current().find(list[size_t(index)]);
    return object ? object->displayName() : "none";
}

bool spriteObjectVisible(Sprite& sprite, const char* object, bool visible)
{
    // A sprite without a scene ends in the same refusal as an unknown name.
    GameObject* model = sprite.scene() ? sprite.scene()->findModel(object) : nullptr;
    if (!model) {
        Log::error("Can't find game object with name [%s]", object);
        Log::scriptError("Sprite [%s]: cant change object [%s] visibility", sprite.instanceName().c_str(), object);
        return false;
    }
    // The list holds what is hidden, hence the negation: visible true removes the id, false adds
    // it.
    Sprite::setListed(sprite.objectHideList(), model->id(), !visible);
    return true;
}

bool spriteParticleVisible(Sprite& sprite, const char* particle, bool visible)
{
    GameObject* found = sprite.scene() ? sprite.scene()->findParticle(particle) : nullptr;
    if (!found) {
        Log::scriptError("Sprite [%s]: cant change particle [%s] visibility", sprite.instanceName().c_str(), particle);
        return false;
    }
    Sprite::setListed(sprite.particleHideList(), found->id(), !visible);
    return true;
}

// The same list as in spriteParticleVisible, reached from the particle's side: here the sprite is
// the one looked up by name, in the particle's scene.
bool particleSpriteHide(Particle& particle, const char* sprite, bool hide)
{
    const char* name = particle.instanceName().c_str();
    if (!particle.scene())
        return Log::error(hide ? "script_hide_sprite: Particle [%s] is NOT 3d object"
                               : "script_show_sprite: Particle [%s] is NOT 3d object",
                          name);
    // The cast gives null both for a missing object and for one that is not a Sprite, so one test
    // covers both.
    auto* found = dynamic_cast<Sprite*>(particle.scene()->findSprite(sprite));
    if (!found)
        return Log::error(hide ? "Can't hide particle  [%s] for sprite [%s]: Sprite NOT found"
                               : "Can't show particle [%s] for sprite [%s]: Sprite NOT found",
                          name, sprite);
    Log::info(hide ? "Script call: Hide particle [%s] for sprite [%s]" : "Script call: Show particle [%s] for sprite [%s]",
              name, sprite);
    // Passed without negation, since hide already has the sense of the list.
    Sprite::setListed(found->particleHideList(), particle.id(), hide);
    return true;
}

} // namespace qm
