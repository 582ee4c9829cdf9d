#pragma once

#include "game/WaypointDataInstance.h"
#include "resources/manager/KzResourceManager.h"
#include "resources/manager/ResourceKinds.h"

#include <string>

namespace qm {

// The waypoint database, owned by the engine: one ".wp" record per scene, read when a
// scene first needs it. Nothing is loaded at start.
class WaypointDataManager final : public KzResourceManager<WaypointDataInstance, 17, 17> {
public:
    explicit WaypointDataManager(ResourceContext& context)
        : KzResourceManager(resourceKind(RK_WAYPOINT), context)
    {
    }

    bool initialize() { return true; }
    void release() { releaseAll(); }
    // A record whose waypoints placed their objects in a scene that still exists is kept
    // until that scene goes, even while the scene is popped.
    bool sweepable(const Record& record) const override
    {
        const WaypointDataInstance* data = record.entry().data();
        return !data || !data->allocated;
    }

    // The waypoint text of the source file, read and sorted, goes nowhere: the program
    // cannot save streams. Always false; the destination is never opened.
    static bool importText(const std::string& sourcePath, const std::string& destinationPath);
    // Reads waypoint text records into a sorted list; a repeated name keeps the first.
    static bool readText(DataStream& stream, const std::string& context, WaypointDataInstance& out);
};

} // namespace qm
