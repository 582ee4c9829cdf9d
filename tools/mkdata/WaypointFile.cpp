/*
 * Converts waypoint text records into the binary waypoint file, by way of memory streams on both
 * sides. The output is opened only after reading and writing have succeeded, so a bad record
 * leaves an existing file alone.
 */
#include "WaypointFile.h"

#include "core/stream/MemoryStream.h"
#include "game/WaypointDataInstance.h"
#include "game/WaypointDataManager.h"

#include <cstdio>
#include <fstream>

namespace qm::mkdata {

namespace {

// The engine's records end their lines in CR LF; text files made by hand may not.
std::string withCarriageReturns(const std::string& text)
{
    // A single CR anywhere means the text is taken as it is; otherwise each LF gets one in front.
    if (text.find('\r') != std::string::npos)
        return text;
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

int waypoints(const std::string& original, const std::string& input, const std::string& output)
{
    const std::string text = withCarriageReturns(original);
    MemoryStream source;
    source.write(text.data(), int32_t(text.size()));
    // The write left the position at the end, and reading has to begin at the first record.
    source.setPosition(0);
    WaypointDataInstance data;
    if (!WaypointDataManager::readText(source, input, data)) {
        std::fprintf(stderr, "%s: bad waypoint record at line %d\n", input.c_str(), int(source.lineNumber));
        return 1;
    }
    MemoryStream binary;
    if (data.write(binary) < 0) {
        std::fprintf(stderr, "%s: can't write waypoints\n", output.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
    return out ? 0 : 1;
}

} // namespace qm::mkdata
