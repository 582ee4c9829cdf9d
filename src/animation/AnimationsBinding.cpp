/*
 * Exposes the animation file list to Lua scripts as a class and one global object.
 */
#include "animation/AnimationsBinding.h"

#include "animation/AnimationFileList.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

void registerAnimationsScriptClass(lua_State* state, AnimationFileList& files)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<AnimationFileList>>("Animations")
                      .def("classof", &scriptClassOf<AnimationFileList>)
                      .def("count", scriptMethod<&AnimationFileList::count>)
                      .def("name", scriptMethod<&AnimationFileList::name>)];
    // The class must be registered before an object of it is assigned. The global refers to files
    // by pointer, so the list must outlive its use by scripts.
    globals(state)["animations"] = ScriptRef<AnimationFileList>(&files);
}

} // namespace qm
