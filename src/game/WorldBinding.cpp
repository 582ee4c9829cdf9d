/*
 * Exposes the running world to Lua as the class World and the global "world". Script calls land in
 * small free functions that turn Lua values into C++ ones and ask the ScriptWorld or one of the
 * helpers it hands out: commands, camera and actions. Those helpers may be null, and the functions
 * then give a neutral answer or do nothing. Registration binds the functions to their script
 * names, publishes the event numbers as globals and extends the metatable of Lua numbers so that
 * one name can serve as both a property and a method.
 */
#include "game/WorldBinding.h"

#include "core/log/Log.h"
#include "core/session/EngineCommands.h"
#include "game/ScriptWorld.h"
#include "platform/os/Clipboard.h"
#include "script/ScriptEvents.h"
#include "game/WorldActions.h"
#include "game/WorldCamera.h"
#include "model/Model.h"
#include "objects/GameObject.h"
#include "scene/Light.h"
#include "scene/particle/Particle.h"
#include "scene/sprite/Sprite.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <optional>

namespace qm {

namespace {

// Accepts only real Lua strings. Lua itself would convert a number to text, but here 5 gives ""
// and not "5", as do nil and tables. Callers therefore cannot tell a wrong type from an empty
// string.
std::string text(const luabind::object& value)
{
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// Particles and sprites go to scripts as their classes; other members answer nil like a
// missing one until their classes exist.
luabind::object member(lua_State* state, GameObject* found)
{
    // dynamic_cast of a null pointer gives null, so a failed lookup falls through both tests and
    // leaves as the empty object.
    if (auto* particle = dynamic_cast<Particle*>(found))
        return scriptValue(state, particle);
    if (auto* sprite = dynamic_cast<Sprite*>(found))
        return scriptValue(state, sprite);
    return luabind::object();
}

luabind::object object(ScriptWorld& world, luabind::object name)
{
    GameObject* found = world.object(text(name).c_str());
    // Models are handled here because member() knows only particles and sprites. The kind check is
    // what justifies the static_cast, so it has to come first.
    if (found && found->kind() == GO_MODEL)
        return scriptValue(name.interpreter(), static_cast<Model*>(found));
    return member(name.interpreter(), found);
}

Light* light(ScriptWorld& world, luabind::object name)
{
    // A found object that is not a Light gives null, the same as a missing one.
    return dynamic_cast<Light*>(world.light(text(name).c_str()));
}

luabind::object particle(ScriptWorld& world, luabind::object name)
{
    return member(name.interpreter(), world.particle(text(name).c_str()));
}

luabind::object sprite(ScriptWorld& world, luabind::object name)
{
    return member(name.interpreter(), world.sprite(text(name).c_str()));
}

int32_t lightMode(ScriptWorld& world)
{
    return world.lightMode();
}

void setLightMode(ScriptWorld& world, int32_t mode)
{
    world.setLightMode(mode);
}

int32_t weather(ScriptWorld& world)
{
    return world.weather();
}

void setWeather(ScriptWorld& world, int32_t weather)
{
    world.setWeather(weather);
}

bool rain(ScriptWorld& world, bool visible)
{
    return world.rain(visible);
}

bool buildRain(ScriptWorld& world)
{
    // The null test comes first, so without commands the answer is false and nothing is called.
    // The same short circuit recurs in the command and camera calls below.
    return world.commands() && world.commands()->generateRainMap();
}

bool setLightSet(ScriptWorld& world, luabind::object name, int32_t mode)
{
    return world.setLightSet(text(name).c_str(), mode);
}

// nil stands for no name; other values count as texts.
std::optional<std::string> optionalText(const luabind::object& value)
{
    if (luabind::type(value) == LUA_TNIL)
        return std::nullopt;
    return text(value);
}

// A nil trigger sets the light set through the world itself and does not look at the commands:
// (nil, "dusk", 1) becomes setLightSet("dusk", 1). A named trigger goes through the commands and
// fails with a logged error when there are none. A trigger that is neither nil nor a string counts
// as an empty name and still takes the second way.
bool setTriggerLightSet(ScriptWorld& world, luabind::object trigger, luabind::object name, int32_t mode)
{
    const std::optional<std::string> triggerName = optionalText(trigger);
    if (!triggerName)
        return world.setLightSet(text(name).c_str(), mode);
    if (!world.commands())
        return Log::error("Can't set scene lightset: Create scene first");
    return world.commands()->setSceneLightSet(triggerName->c_str(), text(name).c_str(), mode);
}

bool collision(ScriptWorld& world, luabind::object element, bool visible)
{
    // The optional is kept in a local because the pointer handed over points into it. A nil
    // element arrives as a null pointer, whereas an empty string arrives as an empty name, so the
    // two stay distinct.
    const std::optional<std::string> name = optionalText(element);
    return world.commands() && world.commands()->setScenePhysicsVisible(name ? name->c_str() : nullptr, visible);
}

bool catchAim(ScriptWorld& world)
{
    return world.commands() && world.commands()->catchAim();
}

bool alignAim(ScriptWorld& world, luabind::object target)
{
    return world.commands() && world.commands()->alignAim(text(target).c_str());
}

bool linkObjects(ScriptWorld& world, luabind::object name, luabind::object target, luabind::object bone)
{
    return world.linkObjects(text(name).c_str(), text(target).c_str(), text(bone).c_str());
}

bool unlinkObject(ScriptWorld& world, luabind::object name)
{
    return world.unlinkObject(text(name).c_str());
}

int32_t camera(ScriptWorld& world)
{
    // Without a camera the mode reads 0, the same number scripts know as Observer.
    return world.camera() ? world.camera()->cameraMode() : 0;
}

void setCamera(ScriptWorld& world, int32_t mode)
{
    // Without a camera the assignment is dropped without an error, and reading the property back
    // gives 0.
    if (world.camera())
        world.camera()->setCameraMode(mode);
}

std::string cameraMask(ScriptWorld& world)
{
    return world.camera() ? world.camera()->cameraMask() : std::string();
}

void setCameraMask(ScriptWorld& world, luabind::object name)
{
    if (world.camera())
        world.camera()->setCameraMask(text(name).c_str());
}

bool setCameraPose(ScriptWorld& world, luabind::object name, float distance)
{
    return world.camera() && world.camera()->setCameraPose(text(name).c_str(), distance);
}

void setFpsPose(ScriptWorld& world, float x, float y, float z)
{
    if (world.camera())
        world.camera()->setEyeOffset({x, y, z});
}

void setFpsOffset(ScriptWorld& world, float distance)
{
    if (world.camera())
        world.camera()->setEyePullBack(distance);
}

bool cameraEffect(ScriptWorld& world, luabind::object name)
{
    return world.camera() && world.camera()->setCameraEffect(text(name).c_str());
}

std::string actionLayer(ScriptWorld& world)
{
    // The fallbacks here and in the next two functions are what WorldActions itself answers when
    // nothing is under the cursor: "none", "none" and "". Scripts need no separate test for
    // missing actions.
    return world.actions() ? world.actions()->actionLayer() : std::string("none");
}

std::string actionModel(ScriptWorld& world)
{
    return world.actions() ? world.actions()->actionModel() : std::string("none");
}

std::string actionName(ScriptWorld& world)
{
    return world.actions() ? world.actions()->actionName() : std::string();
}

bool setEvent(ScriptWorld& world, int32_t event, luabind::object name)
{
    // A name that is not a string arrives as an empty handler name. Scripts can take the event
    // number from the globals set at the end of registerWorldClass.
    const std::string handler = text(name);
    return world.setEvent(event, handler.c_str());
}

std::string getEvent(ScriptWorld& world, int32_t event)
{
    return world.getEvent(event);
}

void quitGame(ScriptWorld& world)
{
    if (world.commands())
        world.commands()->quitGame();
}

bool paused(ScriptWorld& world)
{
    // Having no commands counts as not paused.
    return world.commands() && world.commands()->paused();
}

void setPaused(ScriptWorld& world, bool on)
{
    if (world.commands())
        world.commands()->setPaused(on);
}

ScriptRef<ScriptTime> time(ScriptWorld& world)
{
    // Wraps the address of the world's own time object, so that world.time.pause = true acts on
    // that object and not on a copy.
    return ScriptRef<ScriptTime>(&world.time());
}

std::string locales(ScriptWorld& world)
{
    // Without commands the answer is "en", so scripts do not have to handle an empty locale.
    return world.commands() ? world.commands()->locale() : std::string("en");
}

bool setMainCharacter(ScriptWorld& world, luabind::object name)
{
    return world.commands() && world.commands()->setMainCharacter(text(name).c_str());
}

int32_t enumObj(ScriptWorld& world, int32_t kind)
{
    return world.commands() ? world.commands()->objectCount(kind) : 0;
}

// Positions count from 1 for scripts.
std::string enumObjName(ScriptWorld& world, int32_t kind, int32_t position)
{
    // Position 1 asks the engine for index 0. Without commands the answer is the text "INVALID",
    // whatever the position.
    return world.commands() ? world.commands()->enumObjectName(position - 1, kind) : std::string("INVALID");
}

int32_t enumObjFind(ScriptWorld& world, int32_t kind, luabind::object name)
{
    // The same shift the other way: index 0 is returned as 1, and an answer of -1 as 0. Having no
    // commands also gives 0, which lies outside positions counted from 1.
    return world.commands() ? world.commands()->enumObjectFind(text(name).c_str(), kind) + 1 : 0;
}

bool setGroupVisibility(ScriptWorld& world, int32_t kind, luabind::object pattern, bool visible)
{
    return world.commands() && world.commands()->customizeByName(kind, text(pattern).c_str(), visible);
}

bool openWeb(ScriptWorld& world, luabind::object address)
{
    return world.commands() && world.commands()->openWeb(text(address).c_str());
}

bool pickerEnable(ScriptWorld&)
{
    // The property reads false whatever was assigned, since the setter drops its argument.
    return false;
}

void setPickerEnable(ScriptWorld&, luabind::object) {}

constexpr size_t kClipboardLimit = 1000;

std::string clipboard(ScriptWorld&)
{
    std::string content;
    if (!os::getClipboardText(content))
        return {};
    // Cuts long content to its first 1000 bytes: 1500 bytes come back as 1000, and 20 stay 20. The
    // min is needed because resize would otherwise pad shorter content with zero bytes. The limit
    // applies to reading only.
    content.resize(std::min(content.size(), kClipboardLimit));
    return content;
}

void setClipboard(ScriptWorld&, luabind::object content)
{
    // A value that is not a string goes out as an empty text, so assigning a number does not store
    // its digits.
    os::setClipboardText(text(content));
}

bool timePaused(ScriptTime& time)
{
    return time.paused();
}

void setTimePaused(ScriptTime& time, bool on)
{
    time.setPaused(on);
}

// "light" names both the light-mode property and the light lookup. A read of world.light
// answers the mode, a number; world:light(name) then calls that number with the world and
// the name, which the numbers' __call hands on to the lookup. Any other number still
// refuses to be called.
int callNumber(lua_State* state)
{
    // Lua passes __call the called value first, so index 1 is the number, 2 the world and 3 the
    // name. The nothrow cast gives an empty result and not an exception when the argument is no
    // world, as in a script's mistaken x(3) where x is a number.
    const auto world = luabind::object_cast_nothrow<ScriptRef<ScriptWorld>*>(luabind::object(luabind::from_stack(state, 2)));
    // The cast may fail or may yield a null pointer, hence two tests. luaL_error does not return,
    // so the world can be dereferenced below.
    if (!world || !*world)
        return luaL_error(state, "attempt to call a number value");
    // The lookup runs through the same ScriptMethod wrapper as the registered method, so both ways
    // convert the light alike. Its result is the one value left on the stack, which the returned 1
    // tells Lua.
    ScriptMethod<&light>::call(**world, luabind::object(luabind::from_stack(state, 3)), state).push(state);
    return 1;
}

void reachLightMethodThroughNumbers(lua_State* state)
{
    // Lua keeps a single metatable for the whole number type, so any number on the stack gives
    // access to it. The 0 serves only as that handle.
    lua_pushnumber(state, 0);
    // A metatable that already exists is extended and not replaced, so its other entries survive.
    // When there is none, lua_getmetatable pushes nothing and the new table takes the same place
    // on the stack.
    if (!lua_getmetatable(state, -1))
        lua_newtable(state);
    // The stack now holds the number, the table and then the function. lua_setfield takes off the
    // function, lua_setmetatable the table and the final pop the number, so the stack ends at the
    // height it began with.
    lua_pushcfunction(state, callNumber);
    lua_setfield(state, -2, "__call");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

} // namespace

void registerWorldClass(lua_State* state, ScriptWorld& world)
{
    using namespace luabind;
    // The world's time property hands out this class, so it must be registered for scripts to use
    // the result.
    module(state)[class_<ScriptRef<ScriptTime>>("Time")
                      .def("classof", &scriptClassOf<ScriptTime>)
                      .property("pause", scriptMethod<&timePaused>, scriptSetter<&setTimePaused>)];
    // The inner parentheses in the enum lists matter: luabind chains the values with an overloaded
    // comma, and the whole chain is the single argument of the brackets. The numbers are written
    // out and have gaps, as in CAMERA_MODE, where 7 is followed by 9, so a new entry needs its
    // explicit value. A property given no setter, such as time, is read-only to scripts.
    module(state)[class_<ScriptRef<ScriptWorld>>("World")
                      .enum_("GameObjectType")[(value("OBJ_PARTICLE", 0), value("OBJ_OBJECT", 1), value("OBJ_LIGHT", 9),
                                                value("OBJ_SPRITE", 11), value("OBJ_WAYPOINT", 14))]
                      .enum_("CAMERA_MODE")[(value("Observer", 0), value("Game", 1), value("Dialog", 2),
                                             value("DialogCursor", 3), value("Fixed", 4), value("Movie", 5),
                                             value("Stillframe", 6), value("Editor", 7), value("Sprite", 9),
                                             value("Auto", 10))]
                      .enum_("WEATHER")[(value("Clear", 0), value("Clouds", 1), value("Rain", 2), value("Fog", 3))]
                      .enum_("SKY_LIGHT")[(value("Morning", 0), value("Day", 1), value("Evening", 2), value("Night", 3))]
                      .def("classof", &scriptClassOf<ScriptWorld>)
                      .property("weather", scriptMethod<&weather>, scriptSetter<&setWeather>)
                      .def("object", scriptMethod<&object>)
                      .def("light", scriptMethod<&light>)
                      .def("particle", scriptMethod<&particle>)
                      .def("sprite", scriptMethod<&sprite>)
                      .def("rain", scriptMethod<&rain>)
                      .def("build_rain", scriptMethod<&buildRain>)
                      .def("setLightSet", scriptMethod<&setLightSet>)
                      .def("setTriggerLightSet", scriptMethod<&setTriggerLightSet>)
                      .def("collision", scriptMethod<&collision>)
                      .def("catchAim", scriptMethod<&catchAim>)
                      .def("alignAim", scriptMethod<&alignAim>)
                      .def("link_objects", scriptMethod<&linkObjects>)
                      .def("unlink_object", scriptMethod<&unlinkObject>)
                      .property("camera", scriptMethod<&camera>, scriptSetter<&setCamera>)
                      .property("camera_mask", scriptMethod<&cameraMask>, scriptSetter<&setCameraMask>)
                      .def("setCameraPose", scriptMethod<&setCameraPose>)
                      .def("set_fps_pose", scriptMethod<&setFpsPose>)
                      .def("set_fps_offset", scriptMethod<&setFpsOffset>)
                      .def("camera_effect", scriptMethod<&cameraEffect>)
                      .def("getActionLayer", scriptMethod<&actionLayer>)
                      .def("getActionModel", scriptMethod<&actionModel>)
                      .def("getActionName", scriptMethod<&actionName>)
                      .def("setEvent", scriptMethod<&setEvent>)
                      .def("getEvent", scriptMethod<&getEvent>)
                      .def("quitGame", scriptMethod<&quitGame>)
                      .property("time", scriptMethod<&time>)
                      .property("pause", scriptMethod<&paused>, scriptSetter<&setPaused>)
                      .def("locales", scriptMethod<&locales>)
                      .def("setMainCharacter", scriptMethod<&setMainCharacter>)
                      .def("enum_obj", scriptMethod<&enumObj>)
                      .def("enum_obj_name", scriptMethod<&enumObjName>)
                      .def("enum_obj_find", scriptMethod<&enumObjFind>)
                      .def("setGroupVisibility", scriptMethod<&setGroupVisibility>)
                      .def("openWeb", scriptMethod<&openWeb>)
                      .property("picker_enable", scriptMethod<&pickerEnable>, scriptSetter<&setPickerEnable>)
                      .property("clipboard", scriptMethod<&clipboard>, scriptSetter<&setClipboard>)
                      // The property shadows the method "light": see callNumber.
                      .property("light", scriptMethod<&lightMode>, scriptSetter<&setLightMode>)];
    // Needed for world:light(name) to work, since the property read yields a number that Lua would
    // otherwise refuse to call.
    reachLightMethodThroughNumbers(state);
    // Comes after the registration, because luabind can turn a ScriptRef into a Lua value only
    // once its class is known.
    globals(state)["world"] = ScriptRef<ScriptWorld>(&world);
    // Publishes each event number under its slot name: the name of slot 0 becomes a global holding
    // 0, and so on up to S_EVENT_COUNT - 1. Scripts can then write names and not numbers in
    // setEvent and getEvent.
    for (int32_t event = 0; event < S_EVENT_COUNT; ++event)
        globals(state)[ScriptEvents::slotName(event)] = event;
}

} // namespace qm
