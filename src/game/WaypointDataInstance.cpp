/*
 * Holds the waypoints of one record in a vector ordered by name and moves them between a stream,
 * memory and their scene objects. Reading checks the count, loads the records one at a time and
 * restores the order if needed, because the name lookup and the sorted insert both bisect the
 * vector. The nearest search walks it whole instead. The allocated flag ties creating and
 * releasing instances together: a release is accepted only after a creation in which no waypoint
 * failed.
 */
#include "game/WaypointDataInstance.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/waypoint/KzPose_Instance.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

bool nameLess(const std::unique_ptr<KzPose>& a, const std::unique_ptr<KzPose>& b)
{
    return a->name < b->name;
}

// Waypoints of other types are left out of the nearest search even when their names match.
bool nearestKind(const KzPose& waypoint)
{
    return waypoint.getType() == KzPose::TYPE_POINT || waypoint.getType() == KzPose::TYPE_MODEL;
}

bool hasPrefix(const std::string& name, const char* prefix)
{
    if (!prefix)
        return true;
    // At most 128 bytes of the prefix count, so a 200-byte prefix matches a name that agrees with
    // its first 128. An empty prefix matches any name, as a null one does.
    const size_t length = std::min<size_t>(std::strlen(prefix), 128);
    return name.size() >= length && name.compare(0, length, prefix, length) == 0;
}

long double squaredDistance(const Vector3& a, const Vector3& b)
{
    // Widening before the subtraction keeps the difference from being rounded to the coordinates'
    // own type. The root is left out because comparing squares gives the same order.
    const long double dx = (long double)a.x - b.x;
    const long double dy = (long double)a.y - b.y;
    const long double dz = (long double)a.z - b.z;
    return dz * dz + dx * dx + dy * dy;
}

} // namespace

WaypointDataInstance::~WaypointDataInstance()
{
    releaseObjects();
}

int32_t WaypointDataInstance::readHeader(DataStream& stream, ResourceEntry<WaypointDataInstance>& entry)
{
    auto data = std::make_unique<WaypointDataInstance>();
    const int32_t result = data->read(stream);
    if (result < 0)
        return result;
    // The entry receives the data only after a successful read; on failure the half-read instance
    // dies here with its unique_ptr.
    entry.setData(std::move(data));
    return result;
}

int32_t WaypointDataInstance::read(DataStream& stream)
{
    waypoints.clear();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const int32_t count = in.i32();
    // Each record takes at least 57 bytes, so a count of 1000 needs 57000 bytes left in the
    // stream. This also bounds the reserve below.
    if (in.failed() || count < 0 || !in.fits(uint64_t(count), kMinRecordBytes))
        return -1;
    waypoints.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<KzPose> waypoint;
        if (KzPose::readBinary(stream, waypoint) < 0) {
            waypoints.clear();
            return -1;
        }
        if (!waypoint)
            continue; // refused with its message; the others load
        // The stored instance handle is a placeholder: the instance is made with the scene.
        if (auto* instance = dynamic_cast<KzPose_Instance*>(waypoint.get()))
            instance->handle = 0;
        waypoints.push_back(std::move(waypoint));
    }
    // Lookups search by name: a file out of order is put in order rather than misread.
    if (!std::is_sorted(waypoints.begin(), waypoints.end(), nameLess))
        std::stable_sort(waypoints.begin(), waypoints.end(), nameLess);
    return stream.tell() - start;
}

int32_t WaypointDataInstance::write(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.i32(int32_t(waypoints.size()));
    if (out.result() < 0)
        return -1;
    for (const std::unique_ptr<KzPose>& waypoint : waypoints)
        if (KzPose::writeBinary(stream, *waypoint) < 0)
            return -1;
    return stream.tell() - start;
}

bool WaypointDataInstance::insertSorted(std::unique_ptr<KzPose> waypoint)
{
    // lower_bound gives the first name not less than the new one, so only that neighbour can be a
    // duplicate. Inserting "b" between "a" and "c" lands on "c" and goes before it. A refused
    // waypoint is destroyed with the parameter.
    const auto place = std::lower_bound(waypoints.begin(), waypoints.end(), waypoint, nameLess);
    if (place != waypoints.end() && (*place)->name == waypoint->name)
        return false;
    waypoints.insert(place, std::move(waypoint));
    return true;
}

// Relies on the sorted order. Names repeated in a binary file are kept by read(), and the first of
// them in the vector is the one found.
KzPose* WaypointDataInstance::find(std::string_view name) const
{
    const auto place = std::lower_bound(waypoints.begin(), waypoints.end(), name,
        [](const std::unique_ptr<KzPose>& w, std::string_view key) { return std::string_view(w->name) < key; });
    return place != waypoints.end() && (*place)->name == name ? place->get() : nullptr;
}

KzPose* WaypointDataInstance::findNearest(const char* prefix, const Vector3& position) const
{
    KzPose* best = nullptr;
    long double bestDistance = 0;
    for (const std::unique_ptr<KzPose>& waypoint : waypoints) {
        if (!nearestKind(*waypoint) || !hasPrefix(waypoint->name, prefix))
            continue;
        const long double distance = squaredDistance(position, waypoint->pose.translation);
        // The null test lets the first candidate in, so the initial distance of 0 is never
        // compared.
        if (!best || distance < bestDistance) {
            best = waypoint.get();
            bestDistance = distance;
        }
    }
    return best;
}

bool WaypointDataInstance::createInstances()
{
    if (allocated)
        return Log::error("Can't allocate waypoints data: Already allocated");
    bool all = true;
    // A failure does not stop the loop: the remaining waypoints are still tried, and each failure
    // is logged by name.
    for (const std::unique_ptr<KzPose>& waypoint : waypoints)
        if (!waypoint->createInstance())
            all = Log::error("Can't initialize waypoint %s", waypoint->name.c_str());
    allocated = all;
    return all;
}

bool WaypointDataInstance::releaseInstances()
{
    if (!allocated)
        return Log::error("Can't deallocate waypoints data: Allocate first");
    allocated = false;
    for (const std::unique_ptr<KzPose>& waypoint : waypoints)
        waypoint->releaseInstance();
    return true;
}

void WaypointDataInstance::releaseObjects()
{
    // The flag makes this a quiet no-op when nothing is allocated, where a direct
    // releaseInstances() would log an error.
    if (allocated)
        releaseInstances();
}

} // namespace qm
