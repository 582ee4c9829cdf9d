/*
 * Exposes sprites to Lua through small free functions, which luabind calls by way of the
 * scriptMethod adapter. They turn script arguments into what the sprite and the spriteElement...,
 * spriteObject... and spriteListedName helpers expect, and hold no state of their own. Element and
 * list indexes pass through unchanged and count from 0, so a script walks a list from 0 to its
 * count less 1.
 */
#include "scene/sprite/SpriteScriptBinding.h"

#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteScripts.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

void hide(Sprite& sprite)
{
    // Not setVisible(false): hiding from a script has its own path in the sprite.
    sprite.hide();
}

void show(Sprite& sprite)
{
    // The result of setVisible is dropped, so the script gets no answer.
    sprite.setVisible(true);
}

void elementHide(Sprite& sprite, const char* element)
{
    // A nil name can arrive as a null pointer; the empty string keeps the name search and the %s
    // of the log messages valid.
    spriteElementShow(sprite, element ? element : "", false);
}

void elementShow(Sprite& sprite, const char* element)
{
    spriteElementShow(sprite, element ? element : "", true);
}

bool elementVisible(Sprite& sprite, const char* element)
{
    return spriteElementVisible(sprite, element ? element : "");
}

int32_t elementCount(Sprite& sprite)
{
    return spriteElementCount(sprite);
}

std::string elementName(Sprite& sprite, int32_t index)
{
    return spriteElementName(sprite, index);
}

int32_t objectCount(Sprite& sprite)
{
    return int32_t(sprite.objectHideList().size());
}

std::string objectName(Sprite& sprite, int32_t index)
{
    // The flag picks the list: false for the objects, true for the particles.
    return spriteListedName(sprite, false, index);
}

bool objectVisible(Sprite& sprite, const char* object, bool visible)
{
    // The last argument tells whether the object is to be visible, so true takes it off the hide
    // list.
    return spriteObjectVisible(sprite, object ? object : "", visible);
}

int32_t particleCount(Sprite& sprite)
{
    return int32_t(sprite.particleHideList().size());
}

std::string particleName(Sprite& sprite, int32_t index)
{
    return spriteListedName(sprite, true, index);
}

bool particleVisible(Sprite& sprite, const char* particle, bool visible)
{
    return spriteParticleVisible(sprite, particle ? particle : "", visible);
}

} // namespace

void registerSpriteScriptClass(lua_State* state)
{
    using namespace luabind;
    // The module has no name, so the class lands among Lua's globals. Scripts hold a ScriptRef and
    // not the Sprite itself, which is why the methods are wrapped instead of bound as members.
    module(state)[class_<ScriptRef<Sprite>>("Sprite")
                      .def("classof", &scriptClassOf<Sprite>)
                      .def("hide", scriptMethod<&hide>)
                      .def("show", scriptMethod<&show>)
                      .def("element_hide", scriptMethod<&elementHide>)
                      .def("element_show", scriptMethod<&elementShow>)
                      .def("element_visible", scriptMethod<&elementVisible>)
                      .def("element_count", scriptMethod<&elementCount>)
                      .def("element_name", scriptMethod<&elementName>)
                      .def("object_count", scriptMethod<&objectCount>)
                      .def("object_name", scriptMethod<&objectName>)
                      .def("object_visible", scriptMethod<&objectVisible>)
                      .def("particle_count", scriptMethod<&particleCount>)
                      .def("particle_name", scriptMethod<&particleName>)
                      .def("particle_visible", scriptMethod<&particleVisible>)];
}

} // namespace qm
