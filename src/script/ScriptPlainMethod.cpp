#include "script/ScriptPlainMethod.h"

#include "script/ScriptObjectTable.h"

#include <luabind/exception_handler.hpp>
#include <lua.hpp>

#include <new>

namespace qm {

namespace {

// What a plain method's closure keeps beside the object and the bound method.
struct PlainMethod {
    ScriptHandle handle;
    ScriptPlainWork work;
};

constexpr int kObject = 1; // upvalues of a plain method
constexpr int kBound = 2;
constexpr int kMethod = 3;
constexpr int kLookUp = 1; // upvalues of the look-ups past the plain methods
constexpr int kTarget = 2;
constexpr int kPlain = 2;

int absolute(lua_State* state, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
}

// A C++ exception becomes the error the binding library would raise for it.
int runWork(lua_State* state, const PlainMethod& method, void* entry)
{
    try {
        return method.work(state, entry);
    } catch (...) {
        luabind::detail::handle_exception_aux(state);
    }
    return lua_error(state);
}

// The bound method's error leaves from here, the function the script called: the error
// handler, which looks one level above a C function, then finds the script's line as it does
// when the script calls the bound method itself. (The look-ups below stand where the binding
// library's own look-ups stand, so they call straight on.)
int callBound(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(kBound));
    lua_insert(state, 1);
    if (lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0) != 0)
        return lua_error(state);
    return lua_gettop(state);
}

int dispatch(lua_State* state)
{
    if (lua_gettop(state) == 1 && lua_rawequal(state, 1, lua_upvalueindex(kObject))) {
        const auto* method = static_cast<const PlainMethod*>(lua_touserdata(state, lua_upvalueindex(kMethod)));
        if (void* entry = ScriptObjectTable::resolve(method->handle))
            return runWork(state, *method, entry);
    }
    return callBound(state);
}

// (plain methods, key): what the object's own __index answers for a key without a plain method.
int lookUpOnObject(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(kLookUp));
    lua_pushvalue(state, lua_upvalueindex(kTarget));
    lua_pushvalue(state, 2);
    lua_call(state, 2, 1);
    return 1;
}

// (object, key, value): a value the script stores hides the plain method of that name, as
// it hides a bound one.
int storeOnObject(lua_State* state)
{
    lua_pushvalue(state, 2);
    lua_pushnil(state);
    lua_rawset(state, lua_upvalueindex(kPlain));
    lua_pushvalue(state, lua_upvalueindex(kLookUp));
    lua_insert(state, 1);
    lua_call(state, 3, 0);
    return 0;
}

// Pushes the object's table of plain methods. The first time, the object gets its own copy
// of its class's instance metatable whose __index is that table, so that a plain method is
// found by a table look-up instead of a call; every other key is looked up as before.
void pushPlainMethods(lua_State* state, int object)
{
    lua_getmetatable(state, object);
    const int shared = lua_gettop(state);
    lua_pushliteral(state, "__index");
    lua_rawget(state, shared);
    if (lua_istable(state, -1)) {
        lua_replace(state, shared);
        return;
    }
    const int lookUp = lua_gettop(state);
    lua_newtable(state);
    const int own = lua_gettop(state);
    for (lua_pushnil(state); lua_next(state, shared);) {
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, own);
    }
    lua_newtable(state);
    const int plain = lua_gettop(state);
    lua_createtable(state, 0, 1);
    lua_pushvalue(state, lookUp);
    lua_pushvalue(state, object);
    lua_pushcclosure(state, lookUpOnObject, 2);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, plain);
    lua_pushliteral(state, "__index");
    lua_pushvalue(state, plain);
    lua_rawset(state, own);
    lua_pushliteral(state, "__newindex");
    lua_pushliteral(state, "__newindex");
    lua_rawget(state, shared);
    lua_pushvalue(state, plain);
    lua_pushcclosure(state, storeOnObject, 2);
    lua_rawset(state, own);
    lua_pushvalue(state, own);
    lua_setmetatable(state, object);
    lua_pushvalue(state, plain);
    lua_replace(state, shared);
    lua_settop(state, shared);
}

} // namespace

void setPlainMethod(lua_State* state, int index, const char* name, ScriptPlainWork work, ScriptHandle handle)
{
    const int object = absolute(state, index);
    pushPlainMethods(state, object);
    lua_pushstring(state, name);
    lua_pushvalue(state, object);
    lua_getfield(state, object, name);
    new (lua_newuserdata(state, sizeof(PlainMethod))) PlainMethod{handle, work};
    lua_pushcclosure(state, dispatch, 3);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

} // namespace qm
