// Marking the walk grid's cells that physics bodies stand on.
#include "pathgrid/KzGridData.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm {

namespace {

// Neighbouring shapes reach the same cells, so the list is searched before adding; cells stay in
// the order they were first found.
void addOnce(std::vector<uint32_t>& cells, uint32_t cell)
{
    if (std::find(cells.begin(), cells.end(), cell) == cells.end())
        cells.push_back(cell);
}

// The lattice index of a coordinate: truncated, minus one below zero, held within 16 bits
// (held, not wrapped, so a far body never turns the walk into a reversed or huge range).
int32_t latticeIndex(float v, float cellSize)
{
    const double t = double(v) / double(cellSize);
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(t))
        return 0;
    // With a cell size of 1, 2.7 gives 2 and -0.5 gives -1, so the cells on both sides of zero
    // stay apart. The subtraction can leave the 16-bit range by one, hence the second clamp.
    const double index = std::trunc(std::clamp(t, double(INT16_MIN), double(INT16_MAX))) - (v < 0.0f ? 1.0 : 0.0);
    return std::clamp(int32_t(index), int32_t(INT16_MIN), int32_t(INT16_MAX));
}

void markShape(const phys::Shape& shape, std::vector<uint32_t>& blocked, const KzGridData& grid, float tolerance,
               float half, std::vector<uint32_t>* visited)
{
    phys::Vec3 low, high;
    shape.worldBounds(low, high);
    const float c = grid.cellSize();
    // One extra cell on each side, because the box tested around a cell can be wider than the cell
    // and so touch a shape standing next to it.
    const int32_t x0 = latticeIndex(low.x, c) - 1, x1 = latticeIndex(high.x, c) + 1;
    // Rows outside the grid hold no cell: the walk keeps to the grid's own rows.
    const int32_t firstRow = grid.lattice().firstRow;
    const int32_t z0 = std::max(latticeIndex(low.z, c) - 1, firstRow);
    const int32_t z1 = std::min(latticeIndex(high.z, c) + 1, firstRow + grid.rowCount() - 1);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t z = z0; z <= z1; ++z) {
            // The centre of the lattice square, at the height of the shape's top.
            const Vector3 point{(float(x) + 0.5f) * c, high.y, (float(z) + 0.5f) * c};
            const uint32_t cell = grid.cellAt(point, false, -1.0f);
            if (!cell)
                continue;
            // Noted before the height and overlap tests, so `visited` also holds cells that the
            // shape does not block.
            if (visited)
                addOnce(*visited, cell);
            Vector3 p;
            grid.cellPosition(cell, p);
            // The shape hangs clear of the cell: with a tolerance of 2, a bottom 2.5 above it
            // leaves the cell open.
            if (low.y - p.y > tolerance)
                continue;
            // The bounds only chose candidates; the shape itself is tested here against a box
            // standing on the cell, `tolerance` high.
            if (shape.overlapsAabb({p.x - half, p.y, p.z - half}, {p.x + half, p.y + tolerance, p.z + half}))
                addOnce(blocked, cell);
        }
    }
}

} // namespace

void PhysicsModel::markPathGrid(std::vector<uint32_t>& blocked, const KzGridData& grid, float tolerance, float half,
                                std::vector<uint32_t>* visited) const
{
    for (const PhysicsElement& element : elements_) {
        // Elements with a controller never mark cells, even when flagged to.
        if (!element.has(PhysicsElement::MARKS_PATH_GRID) || !element.actor || element.controller)
            continue;
        for (uint32_t i = 0; i < element.actor->shapeCount(); ++i)
            markShape(element.actor->shape(i), blocked, grid, tolerance, half, visited);
    }
}

bool PhysicsScene::markPathGrid(std::vector<uint32_t>& blocked, const KzGridData& grid, float tolerance,
                                std::vector<uint32_t>* visited)
{
    const float multiplier = system_ ? system_->gridCollisionMultOffset() : 1.5f;
    // With the fallback 1.5 and cells of 0.5, half is 0.375, against 0.25 for the cell itself.
    const float half = multiplier * grid.cellSize() * 0.5f;
    bool result = true;
    for (size_t i = 0; i < models_.size(); ++i) {
        const PhysicsModel* model = modelAt(i);
        if (!model) {
            // A missing model turns the result false, but the remaining models are still marked.
            result = false;
            continue;
        }
        model->markPathGrid(blocked, grid, tolerance, half, visited);
    }
    return result;
}

} // namespace qm
