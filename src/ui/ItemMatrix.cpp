/*
 * Builds, combines, inverts and applies the transforms of flat overlay items. Points are row
 * vectors, so in a product the left matrix acts first and the translation sits in the last row.
 * The fourth column is not stored; it is taken as 0, 0, 0, 1.
 */
#include "ui/ItemMatrix.h"

#include <cmath>

namespace qm {

ItemMatrix ItemMatrix::scale(float sx, float sy)
{
    ItemMatrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

ItemMatrix ItemMatrix::translate(float tx, float ty)
{
    ItemMatrix r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    return r;
}

// x' = x cos - y sin, y' = x sin + y cos: clockwise on a screen whose y points down.
ItemMatrix ItemMatrix::rotate(float radians)
{
    // A quarter turn takes (1, 0) to (0, 1).
    ItemMatrix r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Order matters: scale(2, 2) * translate(10, 0) takes (1, 0) to (12, 0), the reverse to (22, 0).
ItemMatrix ItemMatrix::operator*(const ItemMatrix& o) const
{
    ItemMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // The unstored column contributes the right side's translation to the last row alone.
            float v = i == 3 ? o.m[3][j] : 0.0f;
            for (int k = 0; k < 3; ++k)
                v += m[i][k] * o.m[k][j];
            r.m[i][j] = v;
        }
    return r;
}

bool ItemMatrix::invert(ItemMatrix& out) const
{
    const float(&a)[4][3] = m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float inv = 1.0f / det;
    ItemMatrix r;
    r.m[0][0] = c00 * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = c01 * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = c02 * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // Undoes the translation in the inverted axes: scale 2 with translation 10 gives 0.5 and -5.
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(a[3][0] * r.m[0][j] + a[3][1] * r.m[1][j] + a[3][2] * r.m[2][j]);
    // Written last, so out may be this matrix itself.
    out = r;
    return true;
}

void ItemMatrix::apply(float x, float y, float& outX, float& outY) const
{
    outX = x * m[0][0] + y * m[1][0] + m[3][0];
    outY = x * m[0][1] + y * m[1][1] + m[3][1];
}

} // namespace qm
