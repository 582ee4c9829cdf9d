/*
 * Turns waypoint text into the same sorted container that binary records load into. The import
 * copies a source file into memory, parses it record by record and writes the result as binary
 * into a second memory stream, then reports failure.
 */
#include "game/WaypointDataManager.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/waypoint/KzPose_Instance.h"

#include <fstream>
#include <iterator>

namespace qm {

namespace {

constexpr int32_t kNoMoreRecords = -2;

} // namespace

bool WaypointDataManager::readText(DataStream& stream, const std::string& context, WaypointDataInstance& out)
{
    out.waypoints.clear();
    for (;;) {
        std::unique_ptr<KzPose> waypoint;
        const int32_t result = KzPose::readText(stream, context, waypoint);
        if (result == kNoMoreRecords)
            return true;
        // Another negative result, or a success without a waypoint, ends the reading as failed;
        // the records inserted before it stay in out.
        if (result < 0 || !waypoint)
            return false;
        if (auto* instance = dynamic_cast<KzPose_Instance*>(waypoint.get()))
            instance->handle = 0;
        // The list stays sorted after each record, so the text may come in any order. A repeated
        // name is dropped without failing the read.
        out.insertSorted(std::move(waypoint));
    }
}

bool WaypointDataManager::importText(const std::string& sourcePath, const std::string& destinationPath)
{
    std::ifstream file(sourcePath, std::ios::binary);
    if (!file)
        return Log::error("Can't open waypoint source file [%s]", sourcePath.c_str());
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    MemoryStream source;
    source.write(text.data(), int32_t(text.size()));
    // The parser reads from the current position, so the stream is rewound to its first byte after
    // the write.
    source.setPosition(0);
    WaypointDataInstance data;
    if (!readText(source, sourcePath, data))
        return Log::error("Can't import waypoint data [%s]", sourcePath.c_str());
    MemoryStream binary;
    if (data.write(binary) < 0)
        return Log::resourceError("Can't save waypoints[%s] data to RAM file", sourcePath.c_str());
    Log::error("Stream save not possible in release exe");
    return Log::error("Failed while write waypoints to file [%s]", destinationPath.c_str());
}

} // namespace qm
