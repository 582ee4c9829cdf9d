#pragma once

#include "core/math/Vector3.h"
#include "resources/manager/ResourceEntry.h"
#include "scene/waypoint/KzPose.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// The waypoints of one ".wp" file, sorted by name (byte-wise) for binary search.
class WaypointDataInstance {
public:
    // The smallest binary record: magic, type, a one-byte name length, the pose.
    static constexpr int32_t kMinRecordBytes = 4 + 4 + 1 + 48;

    ~WaypointDataInstance();

    // The resource template's reader: a new instance from the ".wp" bytes.
    static int32_t readHeader(DataStream& stream, ResourceEntry<WaypointDataInstance>& entry);
    // i32 count then the records; bytes read or negative. A count that is negative or
    // beyond the bytes left is refused before anything is read.
    int32_t read(DataStream& stream);
    // Bytes written or negative; the records as they are held.
    int32_t write(DataStream& stream) const;
    // Inserts at the sorted place; a waypoint whose name is taken is refused (false).
    bool insertSorted(std::unique_ptr<KzPose> waypoint);

    // The waypoint of that name (byte compare), null when none.
    KzPose* find(std::string_view name) const;
    // The nearest point or model waypoint whose name begins with the prefix; ties keep
    // the earlier waypoint.
    KzPose* findNearest(const char* prefix, const Vector3& position) const;

    // Every waypoint's instance; false when already allocated or any one fails.
    bool createInstances();
    bool releaseInstances();
    // Before the data is freed: the instances go first.
    void releaseObjects();

    std::vector<std::unique_ptr<KzPose>> waypoints;
    bool allocated = false;
};

} // namespace qm
