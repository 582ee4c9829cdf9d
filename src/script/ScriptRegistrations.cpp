/*
 * Keeps one registration function per numbered slot and runs them on a Lua state in ascending slot
 * order, then the extras in the order they were added. Whatever set() has stored by the time
 * registerAll() runs takes part; a later change affects only a later run.
 */
#include "script/ScriptRegistrations.h"

#include "script/bindings/BlenderBinding.h"
#include "script/bindings/VariableBinding.h"

#include <luabind/open.hpp>

namespace qm {

namespace {

// Indexed by slot number, so the order must match the Slot enum: kVariable is 16 and finds
// "Variable" at index 16.
const char* const kDescriptions[ScriptRegistrations::kLastSlot + 1] = {
    "",
    "class support",
    "World, Time",
    "ScreenActions",
    "DialogDataManager",
    "Dialog",
    "Particle",
    "StillFrame, Image, UnicodeEdit, Frame, Color",
    "TimerCoreAPI, TimerCore, Timer",
    "InputCore, InputButtonValue, InputButtonSetup",
    "InputSetup",
    "InputCursor",
    "InputButton",
    "Game",
    "GameSetup",
    "Quest",
    "Variable",
    "globals",
    "locales",
    "Object",
    "Sprite",
    "Light",
    "Controller",
    "SoundManager, Sound",
    "Blender",
    "Trigger",
    "Animations",
    "Morph",
};

} // namespace

ScriptRegistrations::ScriptRegistrations()
{
    set(kClassSupport, [](lua_State* state) { luabind::open(state); });
    set(kVariable, [](lua_State* state) { registerVariableClass(state, nullptr); });
    set(kBlender, &registerBlender);
}

void ScriptRegistrations::set(int slot, Function function)
{
    // A number outside the enum, 0 included, is ignored without a message.
    if (slot >= kClassSupport && slot <= kLastSlot)
        slots_[size_t(slot)] = std::move(function);
}

bool ScriptRegistrations::filled(int slot) const
{
    return slot >= kClassSupport && slot <= kLastSlot && slots_[size_t(slot)] != nullptr;
}

const char* ScriptRegistrations::describe(int slot)
{
    return slot >= kClassSupport && slot <= kLastSlot ? kDescriptions[slot] : "";
}

void ScriptRegistrations::registerAll(lua_State* state) const
{
    // Class support comes first because luabind must be opened in a state before classes can be
    // registered there.
    for (int slot = kClassSupport; slot <= kLastSlot; ++slot) {
        if (slots_[size_t(slot)])
            slots_[size_t(slot)](state);
    }
    for (const Function& function : extra_)
        function(state);
}

} // namespace qm
