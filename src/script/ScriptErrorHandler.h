#pragma once

struct lua_State;

namespace qm {

// The protected-call error handler once the sources are loaded: puts the
// failing function's source, line and name in front of the message.
int scriptErrorHandler(lua_State* state);
// The handler while classes register and sources load: logs and keeps the message.
int onLuaPCallFailed(lua_State* state);

} // namespace qm
