/*
 * Builds a repeatable test grid by seeding the generator, drawing once per cell for holes (18%)
 * and blocked cells (10%), and optionally laying a second floor over the middle rows.
 */
#include "GridFixtures.h"

#include "core/math/Random.h"

namespace qm::test {

void buildRandomGrid(KzGridData& grid, uint32_t seed, int32_t columns, int32_t rows, bool layered)
{
    seedRandom(seed);
    GridBuilder builder(columns, rows, latticeOf(0.5f, int16_t(rows / 3 - rows / 2)), int16_t(-columns / 4));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const double roll = randomUnit();
            if (roll < 0.18)
                builder.makeHole(r, c);
            else if (roll < 0.28)
                builder.block(r, c);
        }
    if (layered) {
        // A gallery at 3.0 over the middle rows, reached by a ramp at each end.
        const int32_t top = rows / 3, bottom = 2 * rows / 3;
        for (int32_t r = top; r < bottom; ++r)
            for (int32_t c = 1; c + 1 < columns; ++c)
                builder.addFloor(r, c, 3.0f);
        // Six steps of 0.5 climb from 0 to 2.5 in the rows next to the gallery, one step short of
        // its 3.0; the second ramp runs the opposite way.
        for (int32_t k = 0; k < 6; ++k) {
            builder.setGround(top - 6 + k, 2, 0.5f * float(k));
            builder.setGround(bottom + 5 - k, columns - 3, 0.5f * float(k));
        }
    }
    builder.build(grid);
}

} // namespace qm::test
