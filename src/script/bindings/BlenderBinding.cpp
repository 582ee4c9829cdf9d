/*
 * Registers BlenderHeader with luabind as the script class "Blender". Small wrappers give scripts
 * their own names for the fade calls and turn two fields into setter methods, while run, stop and
 * enabled are bound directly.
 */
#include "script/bindings/BlenderBinding.h"

#include "core/fade/BlenderHeader.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

const char* classOf(const BlenderHeader&)
{
    return "Blender";
}

bool start(BlenderHeader& blender, float startTime, float seconds)
{
    return blender.beginFadeIn(startTime, seconds);
}

bool finish(BlenderHeader& blender, float endTime, float seconds)
{
    return blender.beginFadeOut(endTime, seconds);
}

bool setHigh(BlenderHeader& blender, float level)
{
    // The level is stored as given, without a range check, and the answer is true for any value.
    blender.high = level;
    return true;
}

bool setLow(BlenderHeader& blender, float level)
{
    blender.low = level;
    return true;
}

} // namespace

// luabind must already be opened on this state, or the registration fails.
void registerBlender(lua_State* state)
{
    using luabind::class_;
    luabind::module(state)[class_<BlenderHeader>("Blender")
                               .def("classof", &classOf)
                               .def("start", &start)
                               .def("finish", &finish)
                               .def("high", &setHigh)
                               .def("low", &setLow)
                               .def("run", &BlenderHeader::run)
                               .def("stop", &BlenderHeader::stop)
                               .def("enabled", &BlenderHeader::enabled)];
}

} // namespace qm
