/*
 * Exposes models to Lua as the class "Object". Each script method has a small free function here
 * that takes the model first; registerObjectScriptClass wraps it with scriptMethod or scriptSetter
 * and binds it to a script name. Most wrappers pass on to ObjectScript, while a few call the model
 * or read and write its fields directly. Names that arrive as Lua values go through text, which
 * settles what a wrong type means.
 */
#include "model/Model.h"
#include "model/ObjectScript.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

// Anything but a Lua string becomes an empty string, and that includes nil and numbers: the number
// 5 gives "" and not "5". A wrong argument type therefore ends as a name that is looked up, not as
// a failed cast.
std::string text(const luabind::object& value)
{
    return luabind::type(value) == LUA_TSTRING ? luabind::object_cast<std::string>(value) : std::string();
}

// Acts on the whole model; elementHide below does the same for one named element.
bool hide(Model& m)
{
    return m.setVisible(false);
}

bool show(Model& m)
{
    return m.setVisible(true);
}

bool elementHide(Model& m, luabind::object name)
{
    return ObjectScript::elementHide(m, text(name));
}

bool elementShow(Model& m, luabind::object name)
{
    return ObjectScript::elementShow(m, text(name));
}

bool elementVisible(Model& m, luabind::object name)
{
    return ObjectScript::elementVisible(m, text(name));
}

// Hands out the model's own controller without giving up ownership. It can be null, since a model
// need not have one.
ModelController* control(Model& m)
{
    return m.controller();
}

// A value that is not a string arrives as an empty name, matches no controller type and gives the
// logged error with false.
bool addControl(Model& m, luabind::object name)
{
    return ObjectScript::addControl(m, text(name));
}

// Sets the texture set through the model itself, whereas setElementTexture changes a single
// element.
bool setTexture(Model& m, int32_t set)
{
    return m.set_texture(set);
}

bool setElementTexture(Model& m, luabind::object name, int32_t set)
{
    return ObjectScript::setElementTexture(m, text(name), set);
}

void highlight(Model& m, bool on)
{
    // The qualification is needed: a plain highlight(m, on) would find this wrapper first and call
    // itself without end. The other wrappers that share a name and signature with an ObjectScript
    // function depend on it in the same way.
    ObjectScript::highlight(m, on);
}

// A nil bone becomes an empty name, which ObjectScript::linkObject takes as a request for the
// first bone of the skeleton. An object that is not a string simply fails to be found.
bool linkObject(Model& m, luabind::object object, luabind::object bone)
{
    return ObjectScript::linkObject(m, text(object), text(bone));
}

bool unlink(Model& m)
{
    return ObjectScript::unlink(m);
}

int32_t actionCount(Model& m)
{
    return ObjectScript::actionCount(m);
}

std::string actionName(Model& m, int32_t index)
{
    return ObjectScript::actionName(m, index);
}

// The form of action_valid without an index; it asks about action 0.
bool actionValidFirst(Model& m)
{
    return ObjectScript::actionValid(m, 0);
}

bool actionValid(Model& m, int32_t index)
{
    return ObjectScript::actionValid(m, index);
}

int32_t elementCount(Model& m)
{
    return ObjectScript::elementCount(m);
}

// A bad index or a model without data gives a placeholder text, so a script has to compare the
// result and cannot rely on nil.
std::string elementName(Model& m, int32_t index)
{
    return ObjectScript::elementName(m, index);
}

int32_t elementTriangles(Model& m, int32_t index)
{
    return ObjectScript::elementTriangles(m, index);
}

int32_t elementMaterials(Model& m, int32_t index)
{
    return ObjectScript::elementMaterials(m, index);
}

// The waypoint is taken as a std::string and does not pass through text, so the rule that other
// types become empty does not apply here.
bool teleport(Model& m, const std::string& waypoint, float distance)
{
    return ObjectScript::teleport(m, waypoint, distance);
}

// This and the next three wrappers differ only in the layer, BODY or FACE, and in the last
// argument, which is true for the two idle forms.
bool sequence(Model& m, luabind::object value)
{
    return m.sequence(text(value), ModelAnimation::BODY, false);
}

bool faceSequence(Model& m, luabind::object value)
{
    return m.sequence(text(value), ModelAnimation::FACE, false);
}

bool sequenceIdle(Model& m, luabind::object value)
{
    return m.sequence(text(value), ModelAnimation::BODY, true);
}

bool faceSequenceIdle(Model& m, luabind::object value)
{
    return m.sequence(text(value), ModelAnimation::FACE, true);
}

// The five animation queries from here on give 0 for a model without an animation.
double animPeriod(Model& m)
{
    return ObjectScript::animPeriod(m);
}

double animPosition(Model& m)
{
    return ObjectScript::animPosition(m);
}

float animDirection(Model& m)
{
    return ObjectScript::animDirection(m);
}

float animSpeed(Model& m)
{
    return ObjectScript::animSpeed(m);
}

int32_t animationCount(Model& m)
{
    return ObjectScript::animationCount(m);
}

std::string animationName(Model& m, int32_t index)
{
    return ObjectScript::animationName(m, index);
}

std::string currentLightset(Model& m)
{
    return m.lightsetName();
}

// The distance accessors work straight on the model's fields; a value set by a script is stored as
// it comes, with no range check.
float lookDistance(Model& m)
{
    return m.lookDistance;
}

void setLookDistance(Model& m, float v)
{
    m.lookDistance = v;
}

float walkDistance(Model& m)
{
    return m.walkDistance;
}

void setWalkDistance(Model& m, float v)
{
    m.walkDistance = v;
}

// The five action ranges as properties.
template <float ModelActions::*Field>
float actionRange(Model& m)
{
    return m.actions().*Field;
}

// The field is a template argument, so each range gets a function of its own with the plain
// signature that scriptSetter takes, and one body serves all five. The value is stored unchecked,
// and nothing here keeps a minimum below its maximum.
template <float ModelActions::*Field>
void setActionRange(Model& m, float v)
{
    m.actions().*Field = v;
}

// An empty or non-string name is still passed on and ends as a sprite that may not be found.
bool hideSprite(Model& m, luabind::object name)
{
    return ObjectScript::hideSprite(m, text(name));
}

bool showSprite(Model& m, luabind::object name)
{
    return ObjectScript::showSprite(m, text(name));
}

bool isOnPathGrid(Model& m)
{
    return ObjectScript::isOnPathGrid(m);
}

bool isInCameraArea(Model& m)
{
    return ObjectScript::isInCameraArea(m);
}

// The double that Model::voice returns goes back to the script unchanged.
double voice(Model& m, luabind::object sound)
{
    return ObjectScript::voice(m, text(sound));
}

} // namespace

// Luabind has to be opened on the state before this runs. The bound names are what scripts call,
// so renaming one breaks them even though the C++ still builds. The bound type is the handle
// ScriptRefOf<Model>, not Model itself, which is why each function goes through an adapter. Both
// action_valid entries share one name and are told apart by their arguments: one takes no index,
// the other takes one. A new method needs a wrapper above and a line in this chain.
void registerObjectScriptClass(lua_State* state)
{
    using namespace luabind;
    module(state)[class_<ScriptRefOf<Model>>("Object")
                      .def("classof", &scriptClassOf<Model>)
                      .def("hide", scriptMethod<&hide>)
                      .def("show", scriptMethod<&show>)
                      .def("hide_sprite", scriptMethod<&hideSprite>)
                      .def("show_sprite", scriptMethod<&showSprite>)
                      .def("highlight", scriptMethod<&highlight>)
                      .def("element_hide", scriptMethod<&elementHide>)
                      .def("element_show", scriptMethod<&elementShow>)
                      .def("element_visible", scriptMethod<&elementVisible>)
                      .def("control", scriptMethod<&control>)
                      .def("add_control", scriptMethod<&addControl>)
                      .def("sequence", scriptMethod<&sequence>)
                      .def("face_sequence", scriptMethod<&faceSequence>)
                      .def("sequence_idle", scriptMethod<&sequenceIdle>)
                      .def("face_sequence_idle", scriptMethod<&faceSequenceIdle>)
                      .def("voice", scriptMethod<&voice>)
                      .def("anim_period", scriptMethod<&animPeriod>)
                      .def("anim_position", scriptMethod<&animPosition>)
                      .def("anim_direction", scriptMethod<&animDirection>)
                      .def("anim_speed", scriptMethod<&animSpeed>)
                      .def("set_texture", scriptMethod<&setTexture>)
                      .def("set_element_texture", scriptMethod<&setElementTexture>)
                      .def("unlink", scriptMethod<&unlink>)
                      .def("link_object", scriptMethod<&linkObject>)
                      .property("look_distance", scriptMethod<&lookDistance>, scriptSetter<&setLookDistance>)
                      .property("walk_distance", scriptMethod<&walkDistance>, scriptSetter<&setWalkDistance>)
                      .def("action_count", scriptMethod<&actionCount>)
                      .def("action_name", scriptMethod<&actionName>)
                      .def("element_count", scriptMethod<&elementCount>)
                      .def("element_name", scriptMethod<&elementName>)
                      .def("element_triangles", scriptMethod<&elementTriangles>)
                      .def("element_materials", scriptMethod<&elementMaterials>)
                      .def("current_lightset", scriptMethod<&currentLightset>)
                      .def("animation_count", scriptMethod<&animationCount>)
                      .def("animation_name", scriptMethod<&animationName>)
                      .def("isOnPathGrid", scriptMethod<&isOnPathGrid>)
                      .def("isInCameraArea", scriptMethod<&isInCameraArea>)
                      .property("action_distance", scriptMethod<&actionRange<&ModelActions::maxRange3d>>,
                                scriptSetter<&setActionRange<&ModelActions::maxRange3d>>)
                      .property("action_min_distance", scriptMethod<&actionRange<&ModelActions::minRange3d>>,
                                scriptSetter<&setActionRange<&ModelActions::minRange3d>>)
                      .property("action_distance2D", scriptMethod<&actionRange<&ModelActions::maxRange2d>>,
                                scriptSetter<&setActionRange<&ModelActions::maxRange2d>>)
                      .property("action_min_distance2D", scriptMethod<&actionRange<&ModelActions::minRange2d>>,
                                scriptSetter<&setActionRange<&ModelActions::minRange2d>>)
                      .property("action_size2D", scriptMethod<&actionRange<&ModelActions::minSize2d>>,
                                scriptSetter<&setActionRange<&ModelActions::minSize2d>>)
                      .def("action_valid", scriptMethod<&actionValidFirst>)
                      .def("action_valid", scriptMethod<&actionValid>)
                      .def("teleport", scriptMethod<&teleport>)];
}

} // namespace qm
