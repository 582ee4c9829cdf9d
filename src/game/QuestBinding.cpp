/*
 * Exposes a QuestLogic to Lua as the class Quest and the global quest. The small functions adapt
 * the script methods: arguments arrive as luabind objects, text() turns names into strings, and
 * the work goes on to QuestLogic, its values or its call stack. object and the argument methods
 * read stack.current, so their answers belong to the call that is current at that moment.
 * registerQuestScript registers the class, then sets the global, and on request finally puts plain
 * Lua functions on it for the argument, object and run methods.
 */
#include "game/QuestBinding.h"

#include "core/text/FixedText.h"
#include "game/QuestLogic.h"
#include "script/ScriptBinding.h"
#include "script/ScriptPlainMethod.h"

#include <luabind/luabind.hpp>

#include <string>

namespace qm {

namespace {

// Strings and numbers as text; anything else as none.
std::string text(const luabind::object& value)
{
    const int type = luabind::type(value);
    // nil, booleans, tables and functions give the empty text instead of raising an error.
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return {};
    value.push(value.interpreter());
    // Works on a pushed copy, because lua_tostring turns a number on the stack into a string in
    // place. The characters are copied before the pop, since Lua may free the string once nothing
    // refers to it.
    std::string result = lua_tostring(value.interpreter(), -1);
    lua_pop(value.interpreter(), 1);
    return result;
}

std::string object(QuestLogic& q)
{
    return q.stack.current.object;
}

template <int I>
std::string argument(QuestLogic& q)
{
    return q.stack.current.call.args[I];
}

std::string name(QuestLogic& q)
{
    return q.state.name;
}

// True when no calls are waiting on the stack.
bool test(QuestLogic& q)
{
    return q.stack.calls.empty();
}

bool run(QuestLogic& q)
{
    return q.stack.requestRun(q);
}

bool begin(QuestLogic& q, luabind::object quest)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid for the whole call but must not be kept after it. The same holds for the other
    // calls below that pass c_str().
    return q.selectQuest(text(quest).c_str());
}

bool event(QuestLogic& q, luabind::object name)
{
    return q.callEvent(text(name).c_str());
}

bool action(QuestLogic& q, luabind::object object, luabind::object action)
{
    return q.doObjectAction(text(object).c_str(), text(action).c_str());
}

bool init(QuestLogic& q, luabind::object action)
{
    return q.initActionForAll(text(action).c_str());
}

bool recall(QuestLogic& q, luabind::object action)
{
    return q.doActionForAll(text(action).c_str());
}

// Shared by the getters and by the setters of state, tag and mode. It answers a reference, so an
// assignment through it changes the value held by the quest logic and not a copy.
QuestValue& value(QuestLogic& q, const luabind::object& quest, const luabind::object& object)
{
    return QuestLogic::findValue(q.findValues(text(quest)), text(object));
}

void setState(QuestLogic& q, luabind::object quest, luabind::object object, int32_t v)
{
    value(q, quest, object).state = v;
}

void setTag(QuestLogic& q, luabind::object quest, luabind::object object, int32_t v)
{
    value(q, quest, object).tag = v;
}

void setAction(QuestLogic& q, luabind::object quest, luabind::object object, int32_t v)
{
    // Goes through QuestLogic rather than assigning the field as setState and setTag do, because
    // the model zones have to follow a changed action.
    q.setAction(text(quest), text(object), v);
}

void setMode(QuestLogic& q, luabind::object quest, luabind::object object, luabind::object mode)
{
    // Kept to the size of a call name. QuestLogic::actOn later joins the mode to an action name
    // with "=", so it has to match the text after that sign in the quest's action names.
    value(q, quest, object).mode = fixedText(text(mode), kQuestCallNameSize);
}

int32_t getState(QuestLogic& q, luabind::object quest, luabind::object object)
{
    return value(q, quest, object).state;
}

int32_t getTag(QuestLogic& q, luabind::object quest, luabind::object object)
{
    return value(q, quest, object).tag;
}

int32_t getAction(QuestLogic& q, luabind::object quest, luabind::object object)
{
    return value(q, quest, object).action;
}

std::string getMode(QuestLogic& q, luabind::object quest, luabind::object object)
{
    return value(q, quest, object).mode;
}

bool defined(QuestLogic& q, luabind::object quest, luabind::object object)
{
    // Uses lookUp, which can answer null, where the getters use findValues and findValue, which
    // answer references and so cannot say that an entry is absent.
    const QuestValues* list = q.values.lookUp(text(quest));
    return list && list->lookUp(text(object));
}

void pushCall(QuestLogic& q, luabind::object name, luabind::object arg1, luabind::object arg2)
{
    q.pushCall(text(name).c_str(), text(arg1).c_str(), text(arg2).c_str());
}

// The form of push with a name and one argument. The second argument is passed as null here, while
// the longer form passes a text, perhaps an empty one.
void pushOneArgument(QuestLogic& q, luabind::object name, luabind::object arg1)
{
    q.pushCall(text(name).c_str(), text(arg1).c_str(), nullptr);
}

// The form of push with a name alone: it takes the call from the backup, the counterpart of pop
// below, and makes no new call from arguments.
bool pushBackup(QuestLogic& q, luabind::object name)
{
    return q.stack.pushFromBackup(text(name).c_str(), q.questLog());
}

bool pop(QuestLogic& q, luabind::object name)
{
    return q.stack.popToBackup(text(name).c_str(), q.questLog());
}

bool debug(QuestLogic& q)
{
    return (q.flags & QuestLogic::kDebug) != 0;
}

void setDebug(QuestLogic& q, bool on)
{
    // Changes the one bit and leaves the other flags as they are, the trace run flag among them.
    q.flags = on ? (q.flags | QuestLogic::kDebug) : (q.flags & ~QuestLogic::kDebug);
}

bool traceRun(QuestLogic& q)
{
    return (q.flags & QuestLogic::kDebugTraceRun) != 0;
}

void setTraceRun(QuestLogic& q, bool on)
{
    q.flags = on ? (q.flags | QuestLogic::kDebugTraceRun) : (q.flags & ~QuestLogic::kDebugTraceRun);
}

// The plain forms of what every quest call runs: the same answers as the bound methods above.
int pushText(lua_State* state, const std::string& text)
{
    // The length is passed along, so a text with zero bytes inside reaches Lua whole.
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

template <int I>
int plainArgument(lua_State* state, QuestLogic& q)
{
    return pushText(state, q.stack.current.call.args[I]);
}

int plainObject(lua_State* state, QuestLogic& q)
{
    return pushText(state, q.stack.current.object);
}

int plainRun(lua_State* state, QuestLogic& q)
{
    lua_pushboolean(state, q.stack.requestRun(q));
    // Tells Lua that one value on the stack is the result.
    return 1;
}

void setPlainMethods(lua_State* state, QuestLogic& quests)
{
    const ScriptHandle handle = quests.scriptHandle();
    // The global quest must be set before this. It stays on top of the stack while the methods are
    // put on it, which is why each call below can address it as -1, and the final pop restores the
    // stack.
    lua_getglobal(state, "quest");
    setPlainMethod(state, -1, "arg1", scriptPlainWork<QuestLogic, &plainArgument<0>>, handle);
    setPlainMethod(state, -1, "arg2", scriptPlainWork<QuestLogic, &plainArgument<1>>, handle);
    setPlainMethod(state, -1, "arg3", scriptPlainWork<QuestLogic, &plainArgument<2>>, handle);
    setPlainMethod(state, -1, "object", scriptPlainWork<QuestLogic, &plainObject>, handle);
    setPlainMethod(state, -1, "run", scriptPlainWork<QuestLogic, &plainRun>, handle);
    lua_pop(state, 1);
}

} // namespace

void registerQuestScript(lua_State* state, QuestLogic& quests, bool plainMethods)
{
    using namespace luabind;
    // Scripts hold a ScriptRef and not the QuestLogic itself. The quoted names are what scripts
    // call, so renaming a C++ function is harmless but changing its string is not. The three push
    // entries share one name, and luabind picks among them by the number of arguments.
    module(state)[class_<ScriptRef<QuestLogic>>("Quest")
                      .property("debug", scriptMethod<&debug>, scriptSetter<&setDebug>)
                      .property("debug_trace_run", scriptMethod<&traceRun>, scriptSetter<&setTraceRun>)
                      .def("classof", &scriptClassOf<QuestLogic>)
                      .def("object", scriptMethod<&object>)
                      .def("arg1", scriptMethod<&argument<0>>)
                      .def("arg2", scriptMethod<&argument<1>>)
                      .def("arg3", scriptMethod<&argument<2>>)
                      .def("name", scriptMethod<&name>)
                      .def("test", scriptMethod<&test>)
                      .def("run", scriptMethod<&run>)
                      .def("begin", scriptMethod<&begin>)
                      .def("event", scriptMethod<&event>)
                      .def("action", scriptMethod<&action>)
                      .def("init", scriptMethod<&init>)
                      .def("recall", scriptMethod<&recall>)
                      .def("setState", scriptMethod<&setState>)
                      .def("setTag", scriptMethod<&setTag>)
                      .def("setAction", scriptMethod<&setAction>)
                      .def("setMode", scriptMethod<&setMode>)
                      .def("getState", scriptMethod<&getState>)
                      .def("getTag", scriptMethod<&getTag>)
                      .def("getAction", scriptMethod<&getAction>)
                      .def("getMode", scriptMethod<&getMode>)
                      .def("defined", scriptMethod<&defined>)
                      .def("push", scriptMethod<&pushCall>)
                      .def("push", scriptMethod<&pushOneArgument>)
                      .def("push", scriptMethod<&pushBackup>)
                      .def("pop", scriptMethod<&pop>)];
    // Comes after the class registration, because luabind can only turn a ScriptRef<QuestLogic>
    // into a Lua value once that type is known to it.
    globals(state)["quest"] = ScriptRef<QuestLogic>(&quests);
    // Last, since setPlainMethods looks up the global set just above.
    if (plainMethods)
        setPlainMethods(state, quests);
}

} // namespace qm
