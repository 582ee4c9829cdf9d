#include "game/WorldBinding.h"

#include "game/ScriptWorld.h"
#include "game/WorldCamera.h"
#include "model/Model.h"
#include "objects/GameObject.h"
#include "scene/Light.h"
#include "scene/particle/Particle.h"
#include "scene/sprite/Sprite.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

std::string text(const luabind::object& value)
{
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// Particles and sprites go to scripts as their classes; other members answer nil like a
// missing one until their classes exist.
luabind::object member(lua_State* state, GameObject* found)
{
    if (auto* particle = dynamic_cast<Particle*>(found))
        return scriptValue(state, particle);
    if (auto* sprite = dynamic_cast<Sprite*>(found))
        return scriptValue(state, sprite);
    return luabind::object();
}

luabind::object object(ScriptWorld& world, luabind::object name)
{
    GameObject* found = world.object(text(name).c_str());
    if (found && found->kind() == GO_MODEL)
        return scriptValue(name.interpreter(), static_cast<Model*>(found));
    return member(name.interpreter(), found);
}

Light* light(ScriptWorld& world, luabind::object name)
{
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
    return world.buildRain();
}

bool setLightSet(ScriptWorld& world, luabind::object name, int32_t mode)
{
    return world.setLightSet(text(name).c_str(), mode);
}

int32_t camera(ScriptWorld& world)
{
    return world.camera() ? world.camera()->cameraMode() : 0;
}

void setCamera(ScriptWorld& world, int32_t mode)
{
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

} // namespace

void registerWorldClass(lua_State* state, ScriptWorld& world)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<ScriptWorld>>("World")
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
                      .property("camera", scriptMethod<&camera>, scriptSetter<&setCamera>)
                      .property("camera_mask", scriptMethod<&cameraMask>, scriptSetter<&setCameraMask>)
                      .def("setCameraPose", scriptMethod<&setCameraPose>)
                      .def("set_fps_pose", scriptMethod<&setFpsPose>)
                      .def("set_fps_offset", scriptMethod<&setFpsOffset>)
                      .def("camera_effect", scriptMethod<&cameraEffect>)
                      // A property and a method share the name "light": the binding's table
                      // keeps the one registered last.
                      .property("light", scriptMethod<&lightMode>, scriptSetter<&setLightMode>)];
    globals(state)["world"] = ScriptRef<ScriptWorld>(&world);
}

} // namespace qm
