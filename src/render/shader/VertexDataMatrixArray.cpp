#include "render/shader/VertexDataMatrixArray.h"

#include <cstring>

namespace qm {

// The palette is allocated at its first element: thousands of shader variants bind one,
// and only the few a model draws with ever fill it.
VertexDataMatrixArray::VertexDataMatrixArray(const Binding& binding) : VertexData(MatrixArray, binding) {}

void VertexDataMatrixArray::setMatrixElement(int32_t index, const float* m)
{
    if (!elementFits(index, kCapacity))
        return;
    if (values_.empty())
        values_.resize(kCapacity);
    float* cached = &values_[size_t(index)].m[0][0];
    if (index + 1 > count_) {
        count_ = index + 1;
        std::memcpy(cached, m, sizeof(gfx::Matrix::m));
        changed_ = true;
        return;
    }
    store(cached, m, 16);
}

void VertexDataMatrixArray::upload(bool onlyIfChanged)
{
    if (count_ != 0)
        VertexData::upload(onlyIfChanged);
    count_ = 0;
}

} // namespace qm
