#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// Up to four floats, filled element by element; the count is what the next upload sends.
class VertexDataScalarArray : public VertexData {
public:
    static constexpr int32_t kCapacity = 4;

    explicit VertexDataScalarArray(const Binding& binding) : VertexData(ScalarArray, binding) {}

    void setElement(float value, int32_t index);
    void upload(bool onlyIfChanged) override;
    int32_t count() const { return count_; }

protected:
    void send(gfx::Device& device) override { table_->setFloatArray(device, handle_, values_, uint32_t(count_)); }

private:
    float values_[kCapacity] = {};
    int32_t count_ = 0;
};

} // namespace qm
