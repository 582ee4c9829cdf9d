#include "game/TriggersCore.h"

#include "core/log/Log.h"
#include "objects/GameObject.h"

namespace qm {

TriggersCore::~TriggersCore()
{
    if (!triggers_.empty())
        Log::systemError("Triggers core: release() required before destructor");
}

bool TriggersCore::pushAll()
{
    bool all = true;
    for (GameObject* trigger : triggers_.objects())
        all = trigger->push() && all;
    return all;
}

bool TriggersCore::popAll()
{
    bool all = true;
    for (GameObject* trigger : triggers_.objects())
        all = trigger->pop() && all;
    return all;
}

void TriggersCore::release()
{
    triggers_.releaseAll();
}

} // namespace qm
