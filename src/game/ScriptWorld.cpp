/*
 * Carries out script calls on the current scene: finding objects by name, reading and setting
 * light mode and weather, and linking models. No scene pointer is kept between calls; the session
 * is asked for it each time, so a scene change needs no notice here. Linking and unlinking go
 * through object(), which makes the same request.
 */
#include "game/ScriptWorld.h"

#include "core/log/Log.h"
#include "game/SaveGame.h"
#include "model/Model.h"
#include "model/ObjectScript.h"
#include "scene/Scene.h"
#include "scene/sky/Sky.h"

namespace qm {

Scene* ScriptWorld::scene() const
{
    return session_.currentScene();
}

GameObject* ScriptWorld::object(const char* name) const
{
    Scene* current = scene();
    GameObject* found = current && name ? current->findModel(name) : nullptr;
    if (!found)
        Log::error("Can't find game object with name [%s]", name ? name : "");
    return found;
}

GameObject* ScriptWorld::light(const char* name) const
{
    Scene* current = scene();
    GameObject* found = current && name ? current->findLight(name) : nullptr;
    if (!found)
        Log::error("Can't find game light with name [%s]", name ? name : "");
    return found;
}

GameObject* ScriptWorld::particle(const char* name) const
{
    Scene* current = scene();
    GameObject* found = current && name ? current->findParticle(name) : nullptr;
    if (!found)
        Log::error("Can't find particle with name [%s]", name ? name : "");
    return found;
}

// Unlike the other lookups, a null or empty name returns null without a message; a name with text
// that matches nothing is logged.
GameObject* ScriptWorld::sprite(const char* name) const
{
    Scene* current = scene();
    GameObject* found = current && name && *name ? current->findSprite(name) : nullptr;
    if (!found && name && *name)
        Log::error("Can't find game sprite with name [%s]", name);
    return found;
}

int32_t ScriptWorld::lightMode() const
{
    Scene* current = scene();
    // Without a scene the mode reads as 1, not 0.
    return current ? current->lightMode() : 1;
}

void ScriptWorld::setLightMode(int32_t mode)
{
    Scene* current = scene();
    if (!current) {
        Log::error("Can't set sky light mode: load scene first");
        return;
    }
    current->setLightMode(mode);
}

int32_t ScriptWorld::weather() const
{
    Scene* current = scene();
    // 0 is the answer for a missing scene or sky as well as for a stored weather of 0.
    return current && current->sky() ? int32_t(current->sky()->weather) : 0;
}

void ScriptWorld::setWeather(int32_t weather)
{
    Scene* current = scene();
    if (!current || !current->sky()) {
        Log::error("Can't set sky weather: load scene first");
        return;
    }
    // Values outside 0..3 are dropped without a message: 4 leaves the weather as it was. Testing
    // the signed value first keeps -1 from turning into a huge unsigned number in the cast.
    if (weather >= 0 && weather <= 3)
        current->sky()->weather = uint32_t(weather);
}

bool ScriptWorld::rain(bool visible)
{
    Scene* current = scene();
    if (!current)
        Log::error("Can't change rain visibility: load scene first");
    else
        current->setRainVisible(visible);
    return true;
}

bool ScriptWorld::setLightSet(const char* name, int32_t mode)
{
    Scene* current = scene();
    if (!current)
        return Log::error("Can't set scene lightset: Create scene first");
    return current->setDefaultLightSet(name, mode);
}

bool ScriptWorld::linkObjects(const char* name, const char* target, const char* bone)
{
    // The cast passes null through, so one test covers both a missing object and one that is not a
    // model. A missing object is logged twice: by object() and by the message below.
    auto* model = dynamic_cast<Model*>(object(name));
    if (!model || !ObjectScript::linkObject(*model, target ? target : "", bone ? bone : ""))
        return Log::error("Failed attach model [%s] to [%s->%s]", name ? name : "", target ? target : "",
                          bone ? bone : "");
    return true;
}

bool ScriptWorld::unlinkObject(const char* name)
{
    auto* model = dynamic_cast<Model*>(object(name));
    if (!model || !ObjectScript::unlink(*model))
        return Log::error("Failed deattach model [%s]", name ? name : "");
    return true;
}

} // namespace qm
