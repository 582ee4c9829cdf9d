#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// Up to four vectors, filled element by element; the count is what the next upload sends.
class VertexDataVectorArray : public VertexData {
public:
    static constexpr int32_t kCapacity = 4;

    explicit VertexDataVectorArray(const Binding& binding) : VertexData(VectorArray, binding) {}

    void setVectorElement(const float* v, int32_t index) override;
    void upload(bool onlyIfChanged) override;
    int32_t count() const { return count_; }

protected:
    void send(gfx::Device& device) override { table_->setVectorArray(device, handle_, values_[0], uint32_t(count_)); }

private:
    float values_[kCapacity][4] = {};
    int32_t count_ = 0;
};

} // namespace qm
