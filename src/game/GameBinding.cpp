#include "game/GameBinding.h"

#include "game/SaveGame.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

// A missing or non-text name loads the scene "test".
bool load(SaveGame& session, luabind::object name)
{
    if (luabind::type(name) != LUA_TSTRING)
        return session.loadFromScript(nullptr);
    const std::string text = luabind::object_cast<std::string>(name);
    return session.loadFromScript(text.c_str());
}

int32_t state(SaveGame& session)
{
    return (session.flags & SaveGame::kStateOk) ? 1 : 0;
}

std::string gameName(SaveGame& session)
{
    return session.gameId();
}

std::string sceneName(SaveGame& session)
{
    return session.sceneName();
}

float progress(SaveGame& session)
{
    return session.progress();
}

bool refresh(SaveGame&, luabind::object)
{
    return true;
}

} // namespace

void registerGameClass(lua_State* state, SaveGame& session)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<SaveGame>>("Game")
                      .def("classof", &scriptClassOf<SaveGame>)
                      .property("name", scriptMethod<&gameName>)
                      .property("scene", scriptMethod<&sceneName>)
                      .property("progress", scriptMethod<&progress>)
                      .def("refresh", scriptMethod<&refresh>)
                      .def("load", scriptMethod<&load>)
                      .def("state", scriptMethod<&qm::state>)];
    globals(state)["game"] = ScriptRef<SaveGame>(&session);
}

} // namespace qm
