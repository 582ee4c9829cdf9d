/*
 * Chooses which cells around the camera get rain and how dense it is in each. The cell found by
 * cameraCell goes to markVisible, whose marks decide which segments keep device buffers, and to
 * pass, which lists the cells to draw. Both walk the same 7 x 7 window, so a listed segment has
 * also been marked.
 */
#include "scene/rain/RainCells.h"

#include "core/log/Log.h"
#include "scene/rain/KzRainMapData.h"

#include <cmath>

namespace qm {

void RainCells::cameraCell(const KzRainMapData& data, const Vector3& camera, int32_t& column, int32_t& row)
{
    column = int32_t((camera.x - data.origin.x) * 0.1f);
    row = int32_t((camera.z - data.origin.z) * 0.1f);
}

float RainCells::weight(int32_t dc, int32_t dr, bool streak)
{
    const float e = std::sqrt(float(dc * dc + dr * dr)) * 0.23570226f;
    return streak ? 1.0f - e * e : (1.0f - e) * (1.0f - e);
}

std::vector<RainCellDraw> RainCells::pass(const KzRainMapData& data, int32_t column, int32_t row, bool streak)
{
    std::vector<RainCellDraw> out;
    const int32_t segments = int32_t(data.segments.size());
    for (int32_t dc = -3; dc <= 3; ++dc)
        for (int32_t dr = -3; dr <= 3; ++dr) {
            const float w = weight(dc, dr, streak);
            if (!(w > 0.01f))
                continue;
            RainCellDraw cell{column + dc, row + dr, data.cellEntry(column + dc, row + dr), 0};
            // The painter indexes the segments with this value unchecked, so an entry out of range
            // must stop here.
            if (cell.segment < -1 || cell.segment >= segments) {
                Log::error("Rain map index table is broken");
                continue;
            }
            if (cell.segment < 0 && !streak)
                continue;
            // Cut to whole drops before doubling, as a drop is two triangles: at dc 2, dr 2 the
            // streak weight 0.5556 gives 222 drops, 444 triangles.
            cell.triangles = uint32_t(int32_t(w * float(KzRainMapData::kDrops))) * 2;
            out.push_back(cell);
        }
    return out;
}

void RainCells::markVisible(KzRainMapData& data, int32_t column, int32_t row)
{
    for (RainSegment& s : data.segments)
        s.visible = false;
    for (int32_t dc = -3; dc <= 3; ++dc)
        for (int32_t dr = -3; dr <= 3; ++dr) {
            const int32_t e = data.cellEntry(column + dc, row + dr);
            if (e >= 0 && size_t(e) < data.segments.size())
                data.segments[size_t(e)].visible = true;
        }
}

} // namespace qm
