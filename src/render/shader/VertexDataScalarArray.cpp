/*
 * Collects floats for one upload: each upload sets the count back to 0, so nothing more is sent
 * until an element is set again.
 */
#include "render/shader/VertexDataScalarArray.h"

namespace qm {

void VertexDataScalarArray::setElement(float value, int32_t index)
{
    if (!elementFits(index, kCapacity))
        return;
    if (index + 1 > count_) {
        count_ = index + 1;
        values_[index] = value;
        changed_ = true;
        return;
    }
    store(&values_[index], &value, 1);
}

void VertexDataScalarArray::upload(bool onlyIfChanged)
{
    if (count_ != 0)
        VertexData::upload(onlyIfChanged);
    count_ = 0;
}

} // namespace qm
