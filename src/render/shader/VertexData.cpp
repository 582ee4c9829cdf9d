/*
 * Holds what the binders of all kinds share. create() picks the subclass for a kind; a subclass
 * setter passes new floats through store(), which raises the changed flag, and upload() hands the
 * value to the subclass's send() and clears the flag.
 */
#include "render/shader/VertexData.h"

#include "core/log/Log.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/shader/VertexDataMatrixArray.h"
#include "render/shader/VertexDataSampler.h"
#include "render/shader/VertexDataScalar.h"
#include "render/shader/VertexDataScalarArray.h"
#include "render/shader/VertexDataVector.h"
#include "render/shader/VertexDataVectorArray.h"


namespace qm {

std::unique_ptr<VertexData> VertexData::create(int32_t kind, const Binding& binding)
{
    switch (kind) {
    case Scalar: return std::make_unique<VertexDataScalar>(binding);
    case ScalarArray: return std::make_unique<VertexDataScalarArray>(binding);
    case Vector: return std::make_unique<VertexDataVector>(binding);
    case VectorArray: return std::make_unique<VertexDataVectorArray>(binding);
    case Matrix: return std::make_unique<VertexDataMatrix>(binding);
    case MatrixArray: return std::make_unique<VertexDataMatrixArray>(binding);
    case Sampler: return std::make_unique<VertexDataSampler>(binding);
    default: return nullptr;
    }
}

VertexData::VertexData(int32_t kind, const Binding& binding)
    : kind_(kind), elements_(binding.elements), engineValues_(binding.engineValues), drawState_(binding.drawState),
      table_(binding.table), handle_(binding.handle)
{
    // -1 marks a free slot, which is what addRegister() looks for; slot 0 belongs to the constant
    // the binder was created for.
    registers_.fill(-1);
    registers_[0] = binding.registerIndex;
}

void VertexData::upload(bool onlyIfChanged)
{
    // Without a device the flag stays set, so a pending change goes out with the first upload
    // after setDevice().
    if ((onlyIfChanged && !changed_) || !device_)
        return;
    send(*device_);
    changed_ = false;
}

void VertexData::addRegister(int32_t index)
{
    for (int32_t& r : registers_) {
        if (r < 0) {
            r = index;
            return;
        }
    }
}

void VertexData::store(float* cached, const float* wanted, int n)
{
    // Not equal is unequal or not a number on either side.
    bool differs = false;
    for (int i = 0; i < n; ++i)
        differs |= !(cached[i] == wanted[i]);
    // An earlier pending change is kept: going from 1 to 2 and back to 1 between uploads still
    // sends the value.
    changed_ = changed_ || differs;
    for (int i = 0; i < n; ++i)
        cached[i] = wanted[i];
}

bool VertexData::elementFits(int32_t index, int32_t capacity) const
{
    // A capacity of 300 accepts 0 to 299; negative indexes are logged as well.
    if (index >= 0 && index < capacity)
        return true;
    Log::warning("Shader variable element %i is outside its %i elements", index, capacity);
    return false;
}

} // namespace qm
