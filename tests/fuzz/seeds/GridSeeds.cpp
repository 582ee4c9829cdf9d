// Seeds of the walk grid reader: grids written by the engine's own writer, one with a
// gallery over a room and one with holes and blocked cells.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"

namespace qm::fuzz {
namespace {

void put(Seeds& seeds, const char* name, const GridBuilder& builder)
{
    KzGridData grid;
    builder.build(grid);
    MemoryStream file;
    if (grid.writeFile(file) < 0)
        return seeds.fail(name);
    seeds.put("path_grid", name, bytesOf(file));
}

} // namespace

void writeGridSeeds(Seeds& seeds)
{
    GridLattice lattice;
    lattice.cellSize = 0.5f;
    lattice.heightScale = 8.0f;
    lattice.firstRow = -2;
    GridBuilder gallery(6, 6, lattice, -3);
    for (int32_t r = 1; r < 5; ++r)
        gallery.addFloor(r, 2, 3.0f);
    gallery.setGround(0, 2, 2.5f);
    put(seeds, "gallery.grid", gallery);
    GridBuilder holes(5, 4, lattice);
    holes.makeHole(1, 1);
    holes.makeHole(2, 3);
    holes.block(0, 4);
    put(seeds, "holes.grid", holes);
}

} // namespace qm::fuzz
