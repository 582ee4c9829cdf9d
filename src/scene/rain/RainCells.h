#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class KzRainMapData;
struct Vector3;

// One cell of a rain pass: its segment (-1: none, the template stands in for it in the streak
// pass) and how many triangles of its drops are drawn.
struct RainCellDraw {
    int32_t column = 0;
    int32_t row = 0;
    int32_t segment = -1;
    uint32_t triangles = 0;
};

// The 7 x 7 cells around the camera, drop counts falling off with distance: the splash pass
// by (1 - e)^2, the streak pass by 1 - e^2, e the distance in cells over 3 * sqrt(2).
class RainCells {
public:
    static void cameraCell(const KzRainMapData& data, const Vector3& camera, int32_t& column, int32_t& row);
    static float weight(int32_t dc, int32_t dr, bool streak);
    // Cells with a broken table entry are logged and left out.
    static std::vector<RainCellDraw> pass(const KzRainMapData& data, int32_t column, int32_t row, bool streak);
    // Marks the segments of the 7 x 7 cells visible and the others not.
    static void markVisible(KzRainMapData& data, int32_t column, int32_t row);
};

} // namespace qm
