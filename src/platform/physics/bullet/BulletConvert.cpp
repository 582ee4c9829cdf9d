/*
 * Copies vectors and poses component by component between the two maths types.
 */
#include "platform/physics/bullet/BulletConvert.h"

#include <LinearMath/btTransform.h>

namespace qm::phys::bullet {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }

Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

btTransform toBt(const Pose& p)
{
    const Vec3* r = p.rows;
    // The constructor takes elements row by row, so putting the x of all three rows first makes
    // r[0] the first column.
    btMatrix3x3 basis(r[0].x, r[1].x, r[2].x, r[0].y, r[1].y, r[2].y, r[0].z, r[1].z, r[2].z);
    return btTransform(basis, toBt(p.pos));
}

Pose fromBt(const btTransform& t)
{
    Pose p;
    for (int i = 0; i < 3; ++i)
        p.rows[i] = fromBt(t.getBasis().getColumn(i));
    p.pos = fromBt(t.getOrigin());
    return p;
}

} // namespace qm::phys::bullet
