#include "pathgrid/GridLatticeBounds.h"

#include <cmath>

namespace qm {

const char* latticeOutOfBounds(const GridLattice& lattice)
{
    // Written so that a NaN fails each test.
    if (!(lattice.cellSize >= kMinGridCellSize && lattice.cellSize <= kMaxGridCellSize))
        return "cell size";
    if (!(std::fabs(lattice.heightOffset) <= kMaxGridHeight))
        return "height offset";
    if (!(std::fabs(lattice.heightScale) <= kMaxGridHeight))
        return "height scale";
    return nullptr;
}

} // namespace qm
