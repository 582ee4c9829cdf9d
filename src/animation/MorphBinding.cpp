/*
 * Gives scripts the class Morph and one global object of it, through which they count and name the
 * morph files.
 */
#include "animation/MorphFileList.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

void registerMorphScriptClass(lua_State* state, MorphFileList& files)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<MorphFileList>>("Morph")
                      .def("classof", &scriptClassOf<MorphFileList>)
                      .def("count", scriptMethod<&MorphFileList::count>)
                      .def("name", scriptMethod<&MorphFileList::name>)];
    // The class must be registered first, or luabind could not convert the object.
    globals(state)["morphs"] = ScriptRef<MorphFileList>(&files);
}

} // namespace qm
