/*
 * Publishes the input objects to Lua through luabind. Scripts start at the global `input`, go from
 * there to the cursor, the buttons and the setup, and from the buttons to a single button's
 * bindings. The small functions here adapt fields and calls to the plain function shape the
 * binding takes, and templates stamp out the repeated ones. Field writes go straight into the live
 * input objects, while crouch and item commands are passed on to the main character's controller
 * if there is one.
 */
#include "input/InputBinding.h"

#include "input/InputController.h"
#include "input/InputHooks.h"
#include "input/InputVirtualDevices.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

#include <utility>

namespace qm {

namespace {

// InputCore
InputVirtualPointer* cursorOf(InputVirtualDevices& d)
{
    // Gives the member's address, not a copy, so what a script changes through it is the state the
    // input system itself uses.
    return &d.cursor;
}

InputVirtualButton* buttonOf(InputVirtualDevices& d)
{
    return &d.button;
}

InputSetup* setupOf(InputVirtualDevices& d)
{
    return &d.setup;
}

// InputCursor: writing a limit does not clamp; the next move, set or resetLimit does.
float cursorX(InputVirtualPointer& p)
{
    return p.x;
}

float cursorY(InputVirtualPointer& p)
{
    return p.y;
}

// The field is a template argument because a property getter has no room for an extra parameter;
// limitOf<&P::minX> and limitOf<&P::maxX> are thus two separate functions.
template <float InputVirtualPointer::*Field>
float limitOf(InputVirtualPointer& p)
{
    return p.*Field;
}

template <float InputVirtualPointer::*Field>
void setLimit(InputVirtualPointer& p, float value)
{
    // If x is 500 and a script sets maxX to 300, x still reads 500 until one of those calls.
    p.*Field = value;
}

// InputSetup
float holdLimit(InputSetup& s)
{
    return s.buttonHoldLimit;
}

void setHoldLimit(InputSetup& s, float seconds)
{
    // Stored as given, in seconds; zero and negative values are not refused here.
    s.buttonHoldLimit = seconds;
}

float repeatPeriod(InputSetup& s)
{
    return s.buttonRepeatPeriod;
}

void setRepeatPeriod(InputSetup& s, float seconds)
{
    s.buttonRepeatPeriod = seconds;
}

// InputButtonValue
const char* valueClassOf(const ScriptRef<InputVirtualButtonValue>&)
{
    // Scripts see a different name here than the "InputButtonValue" the class is registered under,
    // which is why the shared scriptClassOf is not used. The reference is not opened, so the
    // answer does not depend on the object behind it.
    return "InputButtonSetup";
}

template <int32_t InputVirtualButtonValue::*Field>
int32_t actionOf(InputVirtualButtonValue& v)
{
    return v.*Field;
}

// The binding writer indexes the name table: codes outside it are refused.
template <int32_t InputVirtualButtonValue::*Field>
void setAction(InputVirtualButtonValue& v, int32_t code)
{
    // key::None itself is accepted, as it is how a binding is cleared. A refused code leaves the
    // old binding in place.
    if (code < 0 || code > key::None) {
        Log::scriptError("InputButtonSetup: key code out of range: %i", code);
        return;
    }
    v.*Field = code;
}

bool downOf(InputVirtualButtonValue& v)
{
    return v.down;
}

// InputButton
luabind::object getValue(const ScriptRef<InputVirtualButton>& self, int32_t button, lua_State* state)
{
    // This function takes the script reference itself, so it has to check that the object is still
    // there before using it. The lua_State parameter is filled in by luabind and is not an
    // argument the script passes.
    InputVirtualButton* buttons = liveObject(self);
    if (!buttons)
        return luabind::object();
    // Valid ids are 0 to 59; 7 (jump) is accepted too, although it has no script constant.
    if (button < 0 || button >= kVirtualButtonCount) {
        Log::error("getButtonValue: Button Id out of index");
        return luabind::object();
    }
    return scriptValue(state, &buttons->value(button));
}

std::string nameOf(InputVirtualButton&, int32_t code)
{
    // Codes come straight from scripts, so both ends are checked before the name lookup; -1 gives
    // "undefined".
    return code < 0 || code > key::Last ? "undefined" : keyName(code);
}

void doCatch(InputVirtualButton& b)
{
    // Only raises the flag and returns at once; no key is waited for in this call.
    b.catching = true;
}

int32_t catchedOf(InputVirtualButton& b)
{
    return b.catchedButton;
}

void setCatched(InputVirtualButton& b, int32_t code)
{
    // Takes any code, unlike setAction; a script that passes an odd one on to getName gets
    // "undefined" back.
    b.catchedButton = code;
}

template <void (InputController::*Call)()>
void controllerCall(InputVirtualButton& b)
{
    // The controller is asked for on each call and not kept, since the main character may change
    // or be absent; without one the script's call does nothing.
    if (InputController* c = b.hooks().mainController())
        (c->*Call)();
}

template <void (InputController::*Call)(bool)>
void controllerSet(InputVirtualButton& b, bool on)
{
    if (InputController* c = b.hooks().mainController())
        (c->*Call)(on);
}

// The slot is a template argument for the same reason as the cursor limits: each of the 65
// properties needs its own function.
template <int32_t Slot>
std::string handlerOf(InputVirtualButton& b)
{
    return b.handler(Slot);
}

template <int32_t Slot>
void setHandler(InputVirtualButton& b, std::string name)
{
    // The length is not limited here, but a name over 2047 bytes makes a later save of the buttons
    // fail.
    b.handler(Slot) = std::move(name);
}

using ButtonClass = luabind::class_<ScriptRef<InputVirtualButton>>;

// Expands to one property() call per slot, so Slots = 17 becomes the property "onCrouch" with
// handlerOf<17> and setHandler<17>.
template <int32_t... Slots>
void addHandlerSlots(ButtonClass& c, std::integer_sequence<int32_t, Slots...>)
{
    // Cast to void: the binding's comma operator would chain the class away as a scope.
    (static_cast<void>(
         c.property(handlerSlotNames()[Slots], scriptMethod<&handlerOf<Slots>>, scriptSetter<&setHandler<Slots>>)),
     ...);
}

// Every button but 7 (jump) has a constant.
template <int32_t... Buttons>
auto buttonConstants(std::integer_sequence<int32_t, Buttons...>)
{
    // Closes the gap at 7: the sequence 0 to 58 maps 6 to 6, 7 to 8 and 58 to 59. Without it the
    // null constant name of button 7 would be given to luabind.
    constexpr auto index = [](int32_t i) { return i < 7 ? i : i + 1; };
    // A left fold: the binding's comma gathers values into a list from the left.
    return (..., luabind::value(buttonDefaults()[size_t(index(Buttons))].constant, index(Buttons)));
}

} // namespace

void registerInputCoreClass(lua_State* state, InputVirtualDevices& devices)
{
    using namespace luabind;
    // The parentheses around the two classes keep the comma between them luabind's own operator,
    // which joins them into one scope, and not a separator inside the subscript.
    module(state)[(class_<ScriptRef<InputVirtualDevices>>("InputCore")
                       .def("classof", &scriptClassOf<InputVirtualDevices>)
                       .property("cursor", scriptMethod<&cursorOf>)
                       .property("button", scriptMethod<&buttonOf>)
                       .property("setup", scriptMethod<&setupOf>),
                   class_<ScriptRef<InputVirtualButtonValue>>("InputButtonValue")
                       .def("classof", &valueClassOf)
                       .property("action0", scriptMethod<&actionOf<&InputVirtualButtonValue::action0>>,
                                 scriptSetter<&setAction<&InputVirtualButtonValue::action0>>)
                       .property("action1", scriptMethod<&actionOf<&InputVirtualButtonValue::action1>>,
                                 scriptSetter<&setAction<&InputVirtualButtonValue::action1>>)
                       .property("down", scriptMethod<&downOf>))];
    // Must follow the registration above, since luabind can only turn an object into a Lua value
    // once its class is known. The classes behind its cursor, button and setup come from the other
    // functions and must be registered before a script reads those properties.
    globals(state)["input"] = ScriptRef<InputVirtualDevices>(&devices);
}

void registerInputSetupClass(lua_State* state)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<InputSetup>>("InputSetup")
                      .def("classof", &scriptClassOf<InputSetup>)
                      .property("button_hold_limit", scriptMethod<&holdLimit>, scriptSetter<&setHoldLimit>)
                      .property("button_repeat_period", scriptMethod<&repeatPeriod>, scriptSetter<&setRepeatPeriod>)];
}

void registerInputCursorClass(lua_State* state)
{
    using namespace luabind;
    using P = InputVirtualPointer;
    // x and y have no setter; a script places the cursor through set.
    module(state)[class_<ScriptRef<P>>("InputCursor")
                      .def("classof", &scriptClassOf<P>)
                      .def("set", scriptMethod<&P::set>)
                      .def("resetLimit", scriptMethod<&P::resetLimit>)
                      .property("x", scriptMethod<&cursorX>)
                      .property("y", scriptMethod<&cursorY>)
                      .property("minX", scriptMethod<&limitOf<&P::minX>>, scriptSetter<&setLimit<&P::minX>>)
                      .property("minY", scriptMethod<&limitOf<&P::minY>>, scriptSetter<&setLimit<&P::minY>>)
                      .property("maxX", scriptMethod<&limitOf<&P::maxX>>, scriptSetter<&setLimit<&P::maxX>>)
                      .property("maxY", scriptMethod<&limitOf<&P::maxY>>, scriptSetter<&setLimit<&P::maxY>>)];
}

void registerInputButtonClass(lua_State* state)
{
    using namespace luabind;
    // Kept in a named variable because the slot properties are added in a second step.
    ButtonClass c("InputButton");
    c.def("classof", &scriptClassOf<InputVirtualButton>)
        .def("get", &getValue)
        .def("getName", scriptMethod<&nameOf>)
        .def("doCatch", scriptMethod<&doCatch>)
        .property("catchedButton", scriptMethod<&catchedOf>, scriptSetter<&setCatched>)
        .def("switchCrouch", scriptMethod<&controllerCall<&InputController::flipCrouch>>)
        .def("setCrouch", scriptMethod<&controllerSet<&InputController::setCrouch>>)
        .def("switchItem", scriptMethod<&controllerCall<&InputController::flipItem>>)
        .def("setItem", scriptMethod<&controllerSet<&InputController::setItem>>)
        .enum_("INPUT_VIRTUAL_BUTTONS")[buttonConstants(std::make_integer_sequence<int32_t, kVirtualButtonCount - 1>())];
    addHandlerSlots(c, std::make_integer_sequence<int32_t, kHandlerSlotCount>());
    // Comes last, as this is what registers the class: a property added to c afterwards would not
    // reach Lua.
    module(state)[c];
}

} // namespace qm
