#pragma once

struct lua_State;

namespace qm {

class InputVirtualDevices;

// The input script classes, one function per registration slot. The first also sets the
// global `input`.
void registerInputCoreClass(lua_State* state, InputVirtualDevices& devices);
void registerInputSetupClass(lua_State* state);
void registerInputCursorClass(lua_State* state);
void registerInputButtonClass(lua_State* state);

} // namespace qm
