/*
 * Builds the identity matrix and compares matrices bit by bit, so 0.0f and -0.0f differ.
 */
#include "platform/gfx/Records.h"

#include <cstring>

namespace qm::gfx {

Matrix Matrix::identity()
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

bool Matrix::operator==(const Matrix& other) const
{
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

} // namespace qm::gfx
