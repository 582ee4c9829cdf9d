#pragma once

namespace qm {

class ScriptHost;
struct ScriptObjectRef;

// Calls a global script function by name: with the object as its argument when one is
// given, with none otherwise. An empty name is nothing to call (true).
bool callNamedHandler(const char* name, ScriptHost* scripts, const ScriptObjectRef* object);

} // namespace qm
