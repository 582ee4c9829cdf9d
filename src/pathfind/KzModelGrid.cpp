/*
 * Passes reading, writing and releasing on to the walk grid, which lives wholly in the header
 * part; for the other part, read and write transfer nothing and return 0.
 */
#include "pathfind/KzModelGrid.h"

#include "core/log/Log.h"

namespace qm {

bool KzModelGrid::release(int32_t argument)
{
    grid.release(argument != 0 ? name_.c_str() : nullptr);
    return true;
}

int32_t KzModelGrid::read(DataStream& stream, bool isHeader, const char* modelName)
{
    if (!isHeader)
        return 0;
    // Kept for the link warning and a later logged release.
    name_ = modelName ? modelName : "";
    const int32_t result = grid.read(stream);
    if (result >= 0 && grid.brokenLinks() > 0)
        Log::warning("Path finding grid [%s]: %d links lead outside their rows and count as absent", name_.c_str(),
                     grid.brokenLinks());
    return result;
}

int32_t KzModelGrid::write(DataStream& stream, bool isHeader)
{
    return isHeader ? grid.write(stream) : 0;
}

} // namespace qm
