/*
 * Exposes ScreenActionScript to Lua through luabind as the class "ScreenActions" and the global
 * "actions". A script call reaches a small free function, given to scriptMethod or scriptSetter as
 * a template argument, and that function calls the matching method. Names arrive as luabind
 * objects and go through text(), so a wrong type becomes an empty name. Range checks, logging and
 * the results on failure are left to ScreenActionScript.
 */
#include "game/ScreenActionsBinding.h"

#include "game/ScreenActionScript.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

#include <string>

namespace qm {

namespace {

std::string text(const luabind::object& value)
{
    // Tests the real Lua type, so the number 5 gives an empty string and not "5".
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

bool exportActions(ScreenActionScript& a)
{
    return a.exportActions();
}

void beginDraw(ScreenActionScript& a, bool on)
{
    a.beginDraw(on);
}

void endDraw(ScreenActionScript& a)
{
    a.endDraw();
}

void setCursor(ScreenActionScript& a, int32_t value)
{
    a.setCursor(value);
}

std::string screen(ScreenActionScript& a)
{
    return a.screen();
}

// nil clears the current screen.
void setScreen(ScreenActionScript& a, luabind::object name)
{
    // text() gives an empty string for nil as well as for an empty name, so nil has to be noticed
    // separately to reach setScreen as null. A number or a table is passed on as an empty name.
    const bool none = luabind::type(name) == LUA_TNIL;
    // Held in a local because the c_str() pointer must stay valid until setScreen returns.
    const std::string value = text(name);
    a.setScreen(none ? nullptr : value.c_str());
}

std::string layer(ScreenActionScript& a)
{
    // The method returns a reference to the selected name; returning by value here hands on a
    // copy.
    return a.layer();
}

void setLayer(ScreenActionScript& a, luabind::object name)
{
    // nil or another non-string becomes the empty name, which selectedAction treats as no
    // selection.
    a.setLayer(text(name));
}

bool visible(ScreenActionScript& a)
{
    return a.visible();
}

void setVisible(ScreenActionScript& a, bool on)
{
    a.setVisible(on);
}

int32_t screenCount(ScreenActionScript& a)
{
    return a.screenCount();
}

std::string screenName(ScreenActionScript& a, int32_t index)
{
    return a.screenName(index);
}

bool screenTest(ScreenActionScript& a, luabind::object name)
{
    return a.screenTest(text(name));
}

bool screenRename(ScreenActionScript& a, luabind::object name)
{
    return a.screenRename(text(name));
}

bool screenAdd(ScreenActionScript& a, luabind::object name)
{
    return a.screenAdd(text(name));
}

bool screenDel(ScreenActionScript& a)
{
    return a.screenDel();
}

int32_t layerCount(ScreenActionScript& a)
{
    return a.layerCount();
}

std::string layerName(ScreenActionScript& a, int32_t index)
{
    // Follows the list's own order, while layerSortedName counts from the greatest order value
    // down, so the same index can give two different layers.
    return a.layerName(index);
}

std::string layerSortedName(ScreenActionScript& a, int32_t index)
{
    // Sorts afresh on each call, so an index is good until an order or the list changes.
    return a.layerSortedName(index);
}

bool layerTest(ScreenActionScript& a, luabind::object name)
{
    return a.layerTest(text(name));
}

bool layerRename(ScreenActionScript& a, luabind::object name)
{
    // The argument is the new name; the layer to rename is the selected one, and the selection
    // follows it.
    return a.layerRename(text(name));
}

bool layerAdd(ScreenActionScript& a, luabind::object name)
{
    // Leaves the selection alone: a script has to set "layer" before the selected-layer calls
    // reach the new one.
    return a.layerAdd(text(name));
}

bool layerDel(ScreenActionScript& a)
{
    return a.layerDel();
}

int32_t getOrder(ScreenActionScript& a)
{
    return a.getOrder();
}

bool setOrder(ScreenActionScript& a, int32_t order)
{
    return a.setOrder(order);
}

int32_t namedOrder(ScreenActionScript& a, luabind::object name)
{
    return a.namedOrder(text(name));
}

bool setNamedOrder(ScreenActionScript& a, luabind::object name, int32_t order)
{
    return a.setNamedOrder(text(name), order);
}

int32_t getX(ScreenActionScript& a)
{
    return a.getX();
}

int32_t getY(ScreenActionScript& a)
{
    return a.getY();
}

bool setXY(ScreenActionScript& a, int32_t x, int32_t y)
{
    return a.setXY(x, y);
}

int32_t namedX(ScreenActionScript& a, luabind::object name)
{
    return a.namedX(text(name));
}

int32_t namedY(ScreenActionScript& a, luabind::object name)
{
    return a.namedY(text(name));
}

bool setCell(ScreenActionScript& a, int32_t x, int32_t y, bool set)
{
    // x is the column and y the row of the mask. Unlike screen and layer indices they are not
    // shifted by one, so the first cell is 0, 0.
    return a.setCell(x, y, set);
}

bool setColor(ScreenActionScript& a, float red, float green, float blue)
{
    return a.setColor(red, green, blue);
}

// The component is fixed at compile time, so the function needs no further argument and can be
// registered once per colour: getColor<1> reads colour[1], the green part.
template <int32_t C>
float getColor(ScreenActionScript& a)
{
    return a.getColor(C);
}

template <int32_t C>
float namedColor(ScreenActionScript& a, luabind::object name)
{
    return a.namedColor(text(name), C);
}

bool namedVisible(ScreenActionScript& a, luabind::object name)
{
    return a.namedVisible(text(name));
}

bool setNamedVisible(ScreenActionScript& a, luabind::object name, bool on)
{
    return a.setNamedVisible(text(name), on);
}

float screenX(ScreenActionScript& a, int32_t index)
{
    // screenX and screenY look the sprite up separately, so reading a whole position costs two
    // lookups.
    return a.screenX(index);
}

float screenY(ScreenActionScript& a, int32_t index)
{
    return a.screenY(index);
}

int32_t test(ScreenActionScript& a)
{
    return a.test();
}

} // namespace

void registerScreenActionsClass(lua_State* state, ScreenActionScript& actions)
{
    using namespace luabind;
    // Names follow two patterns: "layer_getOrder" works on the selected layer, "get_layer_order"
    // takes the layer's name first. Properties are read and assigned, as in actions.layer = "a",
    // while the entries made with def are called as methods.
    module(state)[class_<ScriptRef<ScreenActionScript>>("ScreenActions")
                      .def("classof", &scriptClassOf<ScreenActionScript>)
                      .def("export", scriptMethod<&exportActions>)
                      .def("beginDraw", scriptMethod<&beginDraw>)
                      .def("endDraw", scriptMethod<&endDraw>)
                      .def("setCursor", scriptMethod<&setCursor>)
                      .property("screen", scriptMethod<&screen>, scriptSetter<&setScreen>)
                      .property("layer", scriptMethod<&layer>, scriptSetter<&setLayer>)
                      .def("screen_count", scriptMethod<&screenCount>)
                      .def("screen_name", scriptMethod<&screenName>)
                      .def("screen_test", scriptMethod<&screenTest>)
                      .def("screen_rename", scriptMethod<&screenRename>)
                      .def("screen_add", scriptMethod<&screenAdd>)
                      .def("screen_del", scriptMethod<&screenDel>)
                      .def("layer_count", scriptMethod<&layerCount>)
                      .def("layer_name", scriptMethod<&layerName>)
                      .def("layer_sorted_name", scriptMethod<&layerSortedName>)
                      .def("layer_test", scriptMethod<&layerTest>)
                      .def("layer_rename", scriptMethod<&layerRename>)
                      .def("layer_add", scriptMethod<&layerAdd>)
                      .def("layer_del", scriptMethod<&layerDel>)
                      .def("layer_getOrder", scriptMethod<&getOrder>)
                      .def("layer_setOrder", scriptMethod<&setOrder>)
                      .def("get_layer_order", scriptMethod<&namedOrder>)
                      .def("set_layer_order", scriptMethod<&setNamedOrder>)
                      .def("layer_getX", scriptMethod<&getX>)
                      .def("layer_getY", scriptMethod<&getY>)
                      .def("layer_setXY", scriptMethod<&setXY>)
                      .def("get_layer_x", scriptMethod<&namedX>)
                      .def("get_layer_y", scriptMethod<&namedY>)
                      .def("layer_set", scriptMethod<&setCell>)
                      .def("layer_setColor", scriptMethod<&setColor>)
                      .def("layer_getColorR", scriptMethod<&getColor<0>>)
                      .def("layer_getColorG", scriptMethod<&getColor<1>>)
                      .def("layer_getColorB", scriptMethod<&getColor<2>>)
                      .def("get_layer_colorR", scriptMethod<&namedColor<0>>)
                      .def("get_layer_colorG", scriptMethod<&namedColor<1>>)
                      .def("get_layer_colorB", scriptMethod<&namedColor<2>>)
                      .def("get_layer_visible", scriptMethod<&namedVisible>)
                      .def("set_layer_visible", scriptMethod<&setNamedVisible>)
                      .def("get_screen_x", scriptMethod<&screenX>)
                      .def("get_screen_y", scriptMethod<&screenY>)
                      .def("test", scriptMethod<&test>)
                      // The show switch of the layers ("visible" as a method) shares its name
                      // with the selected layer's "visible" property: the property, registered
                      // last, is the one scripts reach.
                      .property("visible", scriptMethod<&visible>, scriptSetter<&setVisible>)];
    // Comes after the registration above, since luabind must know the class to turn a ScriptRef
    // into a Lua value.
    globals(state)["actions"] = ScriptRef<ScreenActionScript>(&actions);
}

} // namespace qm
