/*
 * Connects one scene to a waypoint record and forwards the scene's life cycle to the waypoints.
 * Apart from release, access goes through a loader that reads the data on first need and yields
 * null when it cannot be had; the queries turn that into null, false or zero. Initialising creates
 * the instances and release frees them, while push and pop also add and drop this set as a user of
 * the record.
 */
#include "game/WaypointSet.h"

#include "core/log/Log.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

WaypointSet::WaypointSet(Scene& scene, Record& record) : scene_(scene), record_(record)
{
    if (record_.entry().has(ResourceEntryBase::UNAVAILABLE))
        Log::error("Can't crate waypoint resources [%s]", record_.name());
}

WaypointDataInstance* WaypointSet::data() const
{
    ResourceEntry<WaypointDataInstance>& entry = record_.entry();
    // A record marked unavailable is not tried again, so repeated queries do not reload a missing
    // file. The loaded flag is tested once more below because the load itself may fail.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    return entry.has(ResourceEntryBase::HEADER_LOADED) ? entry.data() : nullptr;
}

bool WaypointSet::initialize()
{
    WaypointDataInstance* waypoints = data();
    // createInstances() refuses data that is already allocated, so a second call with no release()
    // in between fails here too.
    if (!waypoints || !waypoints->createInstances())
        return Log::error("Waypoints initialize: Can't load WP [%s] data", record_.name());
    return true;
}

bool WaypointSet::push()
{
    const bool registered = record_.pushReference(*this);
    WaypointDataInstance* waypoints = data();
    bool all = waypoints != nullptr;
    // push() stands left of the && so that it runs for each waypoint even after one has failed.
    // With the operands swapped, the first failure would skip the rest.
    if (waypoints)
        for (const std::unique_ptr<KzPose>& waypoint : waypoints->waypoints)
            all = waypoint->push() && all;
    if (!all)
        return Log::error("Waypoints PUSH: Can't load WP [%s] data", record_.name());
    return registered;
}

bool WaypointSet::pop()
{
    // The reference is dropped before the waypoints are popped. As in push(), each waypoint gets
    // its call whatever the others answered.
    const bool removed = record_.popReference(*this);
    WaypointDataInstance* waypoints = data();
    bool all = waypoints != nullptr;
    if (waypoints)
        for (const std::unique_ptr<KzPose>& waypoint : waypoints->waypoints)
            all = waypoint->pop(0) && all;
    if (!all)
        return Log::error("Waypoints POP: Can't load WP [%s] data", record_.name());
    return removed;
}

// The scene goes: its instances go with it, so the next load of the scene makes them anew.
void WaypointSet::release()
{
    // Asks the entry directly and not through data(), which would load the file merely to find
    // nothing to release.
    ResourceEntry<WaypointDataInstance>& entry = record_.entry();
    if (entry.has(ResourceEntryBase::HEADER_LOADED) && entry.data()->allocated)
        entry.data()->releaseInstances();
}

const KzPose* WaypointSet::findPose(uint32_t kind, const char* name, bool report) const
{
    WaypointDataInstance* waypoints = data();
    if (!waypoints)
        return nullptr;
    const KzPose* found = name ? waypoints->find(name) : nullptr;
    // A kind of TYPE_COUNT or above accepts a waypoint of any type; a smaller one must match
    // exactly.
    if (found && (kind >= KzPose::TYPE_COUNT || found->getType() == kind))
        return found;
    if (report)
        Log::error("Can't find [%s] with name [%s]", KzPose::typeName(kind) ? KzPose::typeName(kind) : "",
                   name ? name : "");
    return nullptr;
}

bool WaypointSet::find(uint32_t kind, const char* name, bool report, Pose& pose, Vector3& extents) const
{
    const KzPose* found = findPose(kind, name, report);
    // On a miss, pose and extents keep the caller's values.
    if (!found)
        return false;
    pose = found->pose;
    found->getSize(extents);
    return true;
}

const KzPose* WaypointSet::findNearest(const char* prefix, const Vector3& position) const
{
    WaypointDataInstance* waypoints = data();
    return waypoints ? waypoints->findNearest(prefix, position) : nullptr;
}

size_t WaypointSet::waypointCount() const
{
    WaypointDataInstance* waypoints = data();
    return waypoints ? waypoints->waypoints.size() : 0;
}

const KzPose* WaypointSet::waypointAt(size_t index) const
{
    WaypointDataInstance* waypoints = data();
    return waypoints && index < waypoints->waypoints.size() ? waypoints->waypoints[index].get() : nullptr;
}

} // namespace qm
