#pragma once

struct lua_State;

namespace qm {

// The protected-call error handler once the sources are loaded: puts the
// failing function's source, line and name in front of the message.
int scriptErrorHandler(lua_State* state);
// The handler while classes register and sources load: logs and keeps the message.
int onLuaPCallFailed(lua_State* state);

// The binding library reports its failures as exceptions: inside bound functions
// they become script errors after "Lua runtime error" or "Lua Cast failed" is logged.
void installBindingErrorReports();
// Inside a catch block: logs the binding library's text for the exception being handled.
void reportBindingException();

} // namespace qm
