/*
 * Gathers vectors between uploads, each with w = 1; an upload sets the count back to 0.
 */
#include "render/shader/VertexDataVectorArray.h"

namespace qm {

void VertexDataVectorArray::setVectorElement(const float* v, int32_t index)
{
    if (!elementFits(index, kCapacity))
        return;
    const float wanted[4] = {v[0], v[1], v[2], 1.0f};
    // A slot beyond the count is marked changed even if its old floats are equal, because the
    // count itself grows.
    if (index + 1 > count_) {
        count_ = index + 1;
        for (int i = 0; i < 4; ++i)
            values_[index][i] = wanted[i];
        changed_ = true;
        return;
    }
    store(values_[index], wanted, 4);
}

void VertexDataVectorArray::upload(bool onlyIfChanged)
{
    if (count_ != 0)
        VertexData::upload(onlyIfChanged);
    count_ = 0;
}

} // namespace qm
