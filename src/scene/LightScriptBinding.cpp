/*
 * Exposes scene lights to Lua through luabind: scripts hold a ScriptRef, and the free functions
 * wrapped by scriptMethod pass hide and show on to the Light itself.
 */
#include "scene/LightScriptBinding.h"

#include "scene/Light.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

void hide(Light& light)
{
    light.hide();
}

void show(Light& light)
{
    light.show();
}

} // namespace

void registerLightScriptClass(lua_State* state)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<Light>>("Light")
                      .def("classof", &scriptClassOf<Light>)
                      .def("hide", scriptMethod<&hide>)
                      .def("show", scriptMethod<&show>)];
}

} // namespace qm
