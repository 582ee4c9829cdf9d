// The cell lookups of KzGridData: lattice, cell under a point, nearest walkable cell,
// neighbours and cell positions.
#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

namespace qm {

namespace {

// Lattice indices beyond this are far outside any grid (rows and columns are 16-bit).
constexpr double kFarIndex = 1e12;
// Finite on purpose: a cell scored with it can still win when no better one turns up, and it is
// too large to end the ring walk early.
constexpr float kPenalty = 1e10f;

} // namespace

// With a cell size of 1, 2.7 gives 2, -0.3 gives -1 and exactly -2.0 gives -3: a negative boundary
// belongs to the cell below it.
int64_t KzGridData::latticeIndex(float v) const
{
    const float t = v * inverseCellSize_;
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(t))
        return int64_t(kFarIndex);
    const int64_t index = int64_t(std::clamp(double(t), -kFarIndex, kFarIndex));
    return v < 0.0f ? index - 1 : index;
}

// The binary search needs each row's cells sorted by rising column. The result indexes the whole
// cell array, not the place within the row.
int32_t KzGridData::firstOfColumn(int32_t row, int64_t column) const
{
    if (row < 0 || row >= rowCount() || column < INT16_MIN || column > INT16_MAX)
        return -1;
    const auto begin = cells_.begin() + rowStart_[size_t(row)], end = cells_.begin() + rowStart_[size_t(row) + 1];
    const auto hit = std::lower_bound(begin, end, column,
                                      [](const GridCell& c, int64_t col) { return int64_t(c.column) < col; });
    return hit != end && hit->column == column ? int32_t(hit - cells_.begin()) : -1;
}

uint32_t KzGridData::cellAt(const Vector3& position, bool walkableOnly, float heightTolerance) const
{
    // The lift lets a point slightly under a floor still find it. The tolerance is measured from
    // the lifted height: at y 2.0, a floor at 2.0 is 0.5 away and fails a tolerance of 0.3.
    const float v = position.y + 0.5f;
    const int64_t row = latticeIndex(position.z) - lattice_.firstRow;
    if (row < 0 || row >= rowCount())
        return 0;
    const int32_t first = firstOfColumn(int32_t(row), latticeIndex(position.x));
    if (first < 0)
        return 0;
    int32_t last = first;
    // The row's end is tested first, since the next row may begin with the same column.
    while (last + 1 < rowStart_[size_t(row) + 1] && cells_[size_t(last) + 1].column == cells_[size_t(first)].column)
        ++last;
    // The layers from the last to the first: the highest floor below the point wins.
    for (int32_t d = last; d >= first; --d) {
        const GridCell& cell = cells_[size_t(d)];
        if (walkableOnly && cell.blocked())
            continue;
        const float h = floorHeight(cell);
        // A tolerance of zero or less accepts a floor at any depth below the point.
        if (h < v && (heightTolerance <= 0.0f || std::fabs(h - v) <= heightTolerance))
            return idOfDense(d);
    }
    return 0;
}

// Scores every open layer of one place and updates best and result; a negative best means nothing
// found yet. Places outside the grid are ignored, so callers need not clip.
void KzGridData::examinePlace(int64_t latticeRow, int64_t column, const Vector3& position,
                              const Vector3& direction, float& best, uint32_t& result) const
{
    const int64_t row = latticeRow - lattice_.firstRow;
    if (row < 0 || row >= rowCount())
        return;
    const int32_t end = rowStart_[size_t(row) + 1];
    const bool directed = direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f;
    const float half = lattice_.cellSize / 2.0f;
    for (int32_t d = firstOfColumn(int32_t(row), column); d >= 0 && d < end && cells_[size_t(d)].column == column;
         ++d) {
        if (cells_[size_t(d)].blocked())
            continue;
        const uint32_t id = idOfDense(d);
        Vector3 at;
        cellPosition(id, at);
        // The half cell goes on top of the centre: delta reaches the corner of greatest x and z.
        const Vector3 delta{at.x + half - position.x, at.y - position.y, at.z + half - position.z};
        const float distance =
            (directed && dot(direction, delta) < 0.0f) || delta.y > 0.25f ? kPenalty : length(delta);
        // Ties go to the cell examined later, so the visiting order of places and layers affects
        // the result.
        if (distance <= best || best < 0.0f) {
            best = distance;
            result = id;
        }
    }
}

uint32_t KzGridData::nearestWalkable(const Vector3& position, const Vector3& direction, float range) const
{
    if (rowCount() == 0 || rowSize(0) == 0)
        return 0;
    const int64_t a = latticeIndex(position.z), b = latticeIndex(position.x);
    // Rings nearer than the grid's box hold nothing; past its farthest corner nothing more.
    const int64_t rowLow = lattice_.firstRow, rowHigh = lattice_.firstRow + rowCount() - 1;
    const auto gap = [](int64_t v, int64_t low, int64_t high) { return v < low ? low - v : v > high ? v - high : 0; };
    // With rows 0 to 9, columns 5 to 9 and a point at row 12, column 3, the walk runs from ring 3
    // + 2 = 5 to ring 12 + 6 = 18.
    const int64_t nearest = gap(a, rowLow, rowHigh) + gap(b, columnLow_, columnHigh_);
    const int64_t farthest = std::max(std::abs(a - rowLow), std::abs(a - rowHigh)) +
                             std::max(std::abs(b - columnLow_), std::abs(b - columnHigh_));
    float best = -1.0f;
    uint32_t result = 0;
    for (int64_t d = nearest; d <= farthest; ++d) {
        const float reach = float(d) * lattice_.cellSize;
        // Range limits the rings, not each cell's measured distance: with cell size 1 and range
        // 2.5, rings 0 to 2 are visited. A range of 0 visits none.
        if ((best >= 0.0f && reach >= best) || (range >= 0.0f && reach >= range))
            break;
        // The side walk covers f from 0 to d - 1, which is empty for ring 0.
        if (d == 0) {
            examinePlace(a, b, position, direction, best, result);
            continue;
        }
        // The ring's four sides, walked together by f; only the f whose place on some side
        // lies in the grid's box are visited, in rising order.
        const int64_t rl = rowLow, rh = rowHigh, cl = columnLow_, ch = columnHigh_;
        const auto both = [](int64_t from0, int64_t to0, int64_t from1, int64_t to1) {
            return std::pair{std::max(from0, from1), std::min(to0, to1)};
        };
        std::array<std::pair<int64_t, int64_t>, 4> spans{{
            both(a - rh, a - rl, cl - b + d, ch - b + d), both(rl - a + d, rh - a + d, cl - b, ch - b),
            both(rl - a, rh - a, b + d - ch, b + d - cl), both(a + d - rh, a + d - rl, b - ch, b - cl)}};
        // Sorting by start lets f only rise, so overlapping spans are not visited twice. An empty
        // span may push f up to its start, but no later span starts lower.
        std::sort(spans.begin(), spans.end());
        int64_t f = 0;
        for (const auto& [from, to] : spans) {
            for (f = std::max(f, from); f <= std::min(to, d - 1); ++f) {
                examinePlace(a - f, b + f - d, position, direction, best, result);
                examinePlace(a + f - d, b + f, position, direction, best, result);
                examinePlace(a + f, b + d - f, position, direction, best, result);
                examinePlace(a + d - f, b - f, position, direction, best, result);
            }
        }
    }
    return result;
}

bool KzGridData::cellPosition(uint32_t id, Vector3& out) const
{
    const int32_t d = denseIndex(id);
    if (d < 0)
        return false;
    const GridCell& cell = cells_[size_t(d)];
    const float size = lattice_.cellSize;
    out.x = (float(cell.column) + 0.5f) * size;
    // The id holds a row index within the grid, so firstRow is added; the stored column is already
    // a lattice column.
    out.z = (float(cellIdRow(id) + lattice_.firstRow) + 0.5f) * size;
    out.y = floorHeight(cell);
    return true;
}

// Accepts the -1 of a missing link, which must be tested before the cell is read.
uint32_t KzGridData::openCell(int32_t d) const
{
    return d >= 0 && !cells_[size_t(d)].blocked() ? idOfDense(d) : 0;
}

// The given cell's own blocked bit is not consulted, so a blocked cell still reports its open
// neighbours.
uint32_t KzGridData::neighbourPreviousRow(uint32_t id) const
{
    const int32_t d = denseIndex(id);
    return d < 0 ? 0 : openCell(links_.previousRow(d));
}

uint32_t KzGridData::neighbourNextRow(uint32_t id) const
{
    const int32_t d = denseIndex(id);
    return d < 0 ? 0 : openCell(links_.nextRow(d));
}

uint32_t KzGridData::neighbourLeft(uint32_t id) const
{
    const int32_t d = denseIndex(id);
    return d < 0 ? 0 : openCell(links_.left(d));
}

uint32_t KzGridData::neighbourRight(uint32_t id) const
{
    const int32_t d = denseIndex(id);
    return d < 0 ? 0 : openCell(links_.right(d));
}

} // namespace qm
