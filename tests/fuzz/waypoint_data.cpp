// A scene's ".wp" file: any bytes are read or refused; what reads writes again, reads back
// to the same records, and answers lookups by name and by distance.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/WaypointDataInstance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::WaypointDataInstance waypoints;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (waypoints.read(in) < 0)
        return 0;
    qm::MemoryStream out(true);
    if (waypoints.write(out) < 0)
        std::abort();
    out.setPosition(0);
    qm::WaypointDataInstance again;
    if (again.read(out) != out.size() || again.waypoints.size() != waypoints.waypoints.size())
        std::abort();
    qm::MemoryStream second(true);
    if (again.write(second) != out.size() || std::memcmp(second.data(), out.data(), size_t(out.size())) != 0)
        std::abort();
    for (const auto& waypoint : waypoints.waypoints)
        if (!waypoints.find(waypoint->name))
            std::abort();
    (void)waypoints.findNearest(nullptr, qm::Vector3{});
    (void)waypoints.findNearest("a", qm::Vector3{1, 2, 3});
    return 0;
}
