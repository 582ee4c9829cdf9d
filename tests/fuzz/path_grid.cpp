// Walk grid files: any bytes are read or refused within bounds; a grid that reads writes,
// reads and writes the same bytes again, and is looked up and searched with bounded ranges,
// so hostile links and sizes are exercised.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "pathgrid/KzGridData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzGridData grid;
    if (grid.readFile(in) < 0)
        return 0;
    qm::fuzz::requireRoundTrip(
        "path_grid", [&](qm::MemoryStream& out) { return grid.writeFile(out) >= 0; },
        [](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::KzGridData again;
            return again.readFile(written) >= 0 && again.writeFile(out) >= 0;
        });
    if (grid.cellCount() > 0) {
        const uint32_t first = grid.idOfDense(0), last = grid.idOfDense(grid.cellCount() - 1);
        qm::Vector3 at;
        grid.cellPosition(last, at);
        grid.cellAt(at, true, 0.3f);
        grid.nearestWalkable(at, {1.0f, 0.0f, 0.0f}, 4.0f * grid.cellSize());
        std::vector<uint32_t> route;
        grid.findPath(first, last, route, 0.0f);
        grid.setBlocked(true, route);
        grid.findPath(last, first, route, 20.0f * grid.cellSize());
        qm::MemoryStream out;
        grid.writeFile(out);
    }
    return 0;
}
