/*
 * Builds the full four floats before storing; a three-component input gets w = 1.
 */
#include "render/shader/VertexDataVector.h"

namespace qm {

void VertexDataVector::setVec3(const float* v)
{
    const float wanted[4] = {v[0], v[1], v[2], 1.0f};
    store(value_, wanted, 4);
}

void VertexDataVector::set4(float x, float y, float z, float w)
{
    const float wanted[4] = {x, y, z, w};
    store(value_, wanted, 4);
}

} // namespace qm
