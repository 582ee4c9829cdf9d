#include "game/WaypointSet.h"

#include "core/log/Log.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

bool WaypointSet::push()
{
    pushed_ = true;
    return true;
}

bool WaypointSet::pop()
{
    pushed_ = false;
    return true;
}

bool WaypointSet::find(uint32_t kind, const char* name, bool report, Pose&, Vector3&) const
{
    if (report)
        Log::error("Can't find [%s] with name [%s]", KzPose::typeName(kind), name);
    return false;
}

} // namespace qm
