/*
 * Runs a release at once while the depth count is zero and otherwise stores it for drain().
 * ScriptCallScope raises and lowers that count, so nested scopes hold releases back until the
 * outermost one ends.
 */
#include "script/ScriptReleaseQueue.h"

#include "objects/GameObject.h"

#include <vector>

namespace qm {
namespace {

struct Queue {
    int depth = 0;
    std::vector<std::function<void()>> pending;
};

// Never destroyed: objects released during static destruction still find it.
Queue& queue()
{
    static Queue* const instance = new Queue;
    return *instance;
}

} // namespace

namespace ScriptReleaseQueue {

bool callRunning()
{
    return queue().depth > 0;
}

void release(std::function<void()> free)
{
    if (!free)
        return;
    if (!callRunning()) {
        free();
        return;
    }
    queue().pending.push_back(std::move(free));
}

void releaseObject(GameObject* object)
{
    if (!object)
        return;
    object->retire();
    release(std::unique_ptr<GameObject>(object));
}

void drain()
{
    Queue& q = queue();
    // The batch is moved out first because a function run here may push to pending, which could
    // reallocate the vector being walked. Such additions are picked up by the next round.
    while (!q.pending.empty() && q.depth == 0) {
        std::vector<std::function<void()>> batch = std::move(q.pending);
        q.pending.clear();
        for (auto& free : batch)
            free();
    }
}

size_t pending()
{
    return queue().pending.size();
}

} // namespace ScriptReleaseQueue

ScriptCallScope::ScriptCallScope()
{
    ++queue().depth;
}

ScriptCallScope::~ScriptCallScope()
{
    --queue().depth;
}

} // namespace qm
