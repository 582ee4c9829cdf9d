/*
 * Holds one float for a shader constant. The setters that take several components keep only the
 * first, so set4(0.5, 1, 1, 1) stores 0.5, and send writes that value through the constant table.
 */
#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// One float.
class VertexDataScalar : public VertexData {
public:
    explicit VertexDataScalar(const Binding& binding) : VertexData(Scalar, binding) {}

    void setVec3(const float* v) override { store(&value_, v, 1); }
    void set4(float x, float, float, float) override { store(&value_, &x, 1); }
    void setFloat4(const float* v) override { store(&value_, v, 1); }
    void setFloat3(const float* v) override { store(&value_, v, 1); }
    float value() const { return value_; }

protected:
    void send(gfx::Device& device) override { table_->setFloat(device, handle_, value_); }

private:
    float value_ = 0.0f;
};

} // namespace qm
