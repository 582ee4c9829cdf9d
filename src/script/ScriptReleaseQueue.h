#pragma once

#include <functional>
#include <memory>

namespace qm {

class GameObject;

// Counts the calls into Lua (ScriptHost::protectedCall) and the engine walks
// (EngineWalkScope) that are running (main thread only) and holds the objects released
// during one of them until none runs: the frame step drains the queue at its start, its one
// safe point.
namespace ScriptReleaseQueue {
bool callRunning();
// Frees at once when no call runs, else at the next drain.
void release(std::function<void()> free);
template <class T>
void release(std::unique_ptr<T> object)
{
    if (!object || !callRunning())
        return; // freed here
    release([kept = std::shared_ptr<T>(std::move(object))]() mutable { kept.reset(); });
}
// A released engine object: its id goes at once, the object itself as above.
void releaseObject(GameObject* object);
// Frees what was queued; does nothing while a call runs. Objects freed here may queue more.
void drain();
size_t pending();
} // namespace ScriptReleaseQueue

// Marks one call into Lua or one engine walk for its duration: what is released meanwhile
// waits for the drain.
class ScriptCallScope {
public:
    ScriptCallScope();
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;
};

} // namespace qm
