/*
 * Gives Lua access to a tree of script variables as the class "Variable". Scripts hold handles,
 * not nodes; a handle is resolved to its node when a member is used, and "get" derives the child's
 * handle from the parent's. Roots enter Lua as globals through registerVariableRoot, which needs
 * the class registered first. Two things live outside the nodes: the frame builder, shared by the
 * whole process, and the path table, stored per Lua state in the registry.
 */
#include "script/bindings/VariableBinding.h"

#include "core/log/Log.h"
#include "script/ScriptVariable.h"
#include "script/ScriptBinding.h"
#include "script/ScriptVariableDump.h"
#include "script/ScriptVariableRef.h"

#include <luabind/luabind.hpp>

#include <optional>

namespace qm {
namespace {

using Handle = ScriptVariableRef;

std::string idOf(ScriptVariable& node)
{
    return node.name();
}

const char* typeOf(ScriptVariable& node)
{
    return ScriptVariable::typeName(node.type());
}

// A setter that does nothing: with it, a script's assignment to "id" or "type" passes without
// effect instead of raising luabind's read-only error.
void ignore(const Handle&, const luabind::object&) {}

// The lua_State parameter is filled in by luabind and is not a script argument. Node types without
// a plain value, such as tables, give an empty object.
luabind::object valueOf(ScriptVariable& node, lua_State* L)
{
    switch (node.type()) {
    case SVT_BOOLEAN: return luabind::object(L, node.boolean());
    case SVT_STRING: return luabind::object(L, node.text());
    case SVT_WSTRING: return luabind::object(L, node.toText());
    case SVT_NUMBER: return luabind::object(L, node.number());
    default: return luabind::object();
    }
}

// Any other script value frees the text of a string node and nothing else.
void setValue(ScriptVariable& node, const luabind::object& value)
{
    // Set before the value is looked at, so even an assignment that leaves the content alone marks
    // the node as changed.
    node.setChanged(true);
    switch (luabind::type(value)) {
    case LUA_TBOOLEAN:
        // A type mismatch is reported but does not stop the assignment: the new value is stored
        // all the same.
        if (node.type() != SVT_BOOLEAN)
            ScriptVariable::error(&node, "New cell value has another type");
        node.setBoolean(luabind::object_cast<bool>(value));
        break;
    case LUA_TNUMBER:
        if (node.type() != SVT_NUMBER)
            Log::scriptError("New cell value has another type");
        // Numbers pass through float, so large integers lose digits: 16777217 is stored as
        // 16777216.
        node.setNumber(luabind::object_cast<float>(value));
        break;
    case LUA_TSTRING:
        if (node.type() != SVT_STRING)
            ScriptVariable::error(&node, "New cell value has another type");
        node.setString(luabind::object_cast<std::string>(value));
        break;
    default:
        if (node.type() == SVT_STRING || node.type() == SVT_WSTRING)
            node.freeText();
        break;
    }
}

int32_t widthOf(ScriptVariable& node)
{
    return node.width();
}

int32_t heightOf(ScriptVariable& node)
{
    return node.height();
}

bool testPath(ScriptVariable& node, const char* path)
{
    return ScriptVariable::test(&node, path);
}

bool testIndex(ScriptVariable& node, int32_t index)
{
    // Indices count from one: with three children 1 to 3 pass, 0 and 4 fail. The lower bound is
    // tested first because the cast would turn -1 into a huge size.
    return index >= 1 && size_t(index) <= node.children().size();
}

// The two overloads let the child template below work with a path or an index, chosen by the key's
// type.
ScriptVariable* select(ScriptVariable* node, const char* path)
{
    return ScriptVariable::get(node, path);
}

ScriptVariable* select(ScriptVariable* node, int32_t index)
{
    return ScriptVariable::getByIndex(node, index);
}

// The child's handle records the way down from the parent's.
template <class A>
std::optional<Handle> child(const Handle& parent, ScriptVariable& node, A a)
{
    ScriptVariable* found = select(&node, a);
    if (!found)
        return std::nullopt;
    return parent.below(found, a);
}

// Bound without scriptMethod because it needs the handle itself, not just the node, to build the
// child's handle. It therefore resolves the handle on its own; a dead handle or an absent child
// gives an empty object.
template <class A>
luabind::object getOne(const Handle& self, A a, lua_State* L)
{
    ScriptVariable* node = liveObject(self);
    const std::optional<Handle> found = node ? child(self, *node, a) : std::nullopt;
    return found ? luabind::object(L, *found) : luabind::object();
}

// Two steps in one call, like get(a) followed by get(b). An absent first child is logged, an
// absent second one is not.
template <class A, class B>
luabind::object getTwo(const Handle& self, A a, B b, lua_State* L)
{
    ScriptVariable* node = liveObject(self);
    if (!node)
        return luabind::object();
    const std::optional<Handle> first = child(self, *node, a);
    if (!first) {
        Log::error("Script variable child has NULL PTR");
        return luabind::object();
    }
    // The dereference relies on the first handle having just been made from a node that was found.
    const std::optional<Handle> found = child(*first, *first->get(), b);
    return found ? luabind::object(L, *found) : luabind::object();
}

VariableFrameBuilder& frameBuilder()
{
    // Built on first use, so a builder can be set at any point of start-up without depending on
    // the order of static initialisation.
    static VariableFrameBuilder builder;
    return builder;
}

bool imageCreate(ScriptVariable& node)
{
    // Tested first, since calling an empty std::function throws.
    if (!frameBuilder())
        return Log::error("Variable:image_Create(): no user interface to build still frames");
    return frameBuilder()(node);
}

// The path table "dump" writes through, kept in the registry.
const char kPathsKey = 0;

bool dump(ScriptVariable& node, bool valueDump, lua_State* L)
{
    // The address of kPathsKey is the registry key, its value is never read. An address of our own
    // cannot collide with other users' keys.
    lua_pushlightuserdata(L, const_cast<char*>(&kPathsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Gives null when nothing was stored in this state or a null path table was registered; dump
    // then answers false.
    auto* paths = static_cast<AppPaths*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return paths && ScriptVariableDump::dump(node, valueDump, *paths);
}

} // namespace

void registerVariableClass(lua_State* state, AppPaths* paths)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kPathsKey));
    lua_pushlightuserdata(state, paths);
    lua_rawset(state, LUA_REGISTRYINDEX);
    using namespace luabind;
    // The "get" and "test" overloads share a name, and luabind picks one by the number and types
    // of the arguments. A new key type needs its own entry for each combination.
    module(state)[class_<Handle>("Variable")
                      .def("classof", &scriptClassOf<ScriptVariable>)
                      .property("id", scriptMethod<&idOf>, &ignore)
                      .property("value", scriptMethod<&valueOf>, scriptSetter<&setValue>)
                      .property("type", scriptMethod<&typeOf>, &ignore)
                      .property("width", scriptMethod<&widthOf>)
                      .property("height", scriptMethod<&heightOf>)
                      .def("test", scriptMethod<&testPath>)
                      .def("test", scriptMethod<&testIndex>)
                      .def("get", &getOne<const char*>)
                      .def("get", &getOne<int32_t>)
                      .def("get", &getTwo<int32_t, int32_t>)
                      .def("get", &getTwo<const char*, int32_t>)
                      .def("get", &getTwo<const char*, const char*>)
                      .def("get", &getTwo<int32_t, const char*>)
                      .def("dump", scriptMethod<&dump>)
                      .def("image_Create", scriptMethod<&imageCreate>)];
}

void setVariableFrameBuilder(VariableFrameBuilder builder)
{
    // Replaces the builder set before; an empty function turns image_Create off again.
    frameBuilder() = std::move(builder);
}

void registerVariableRoot(lua_State* state, const char* name, ScriptVariable& root)
{
    luabind::globals(state)[name] = Handle(&root);
}

} // namespace qm
