/*
 * Keeps four floats for one shader constant and sends them as a vector.
 */
#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// Four floats.
class VertexDataVector : public VertexData {
public:
    explicit VertexDataVector(const Binding& binding) : VertexData(Vector, binding) {}

    void setVec3(const float* v) override;
    void set4(float x, float y, float z, float w) override;
    void setFloat4(const float* v) override { store(value_, v, 4); }
    // Replaces x, y and z only; w keeps its earlier value, while setVec3 sets it to 1.
    void setFloat3(const float* v) override { store(value_, v, 3); }
    const float* value() const { return value_; }

protected:
    void send(gfx::Device& device) override { table_->setVector(device, handle_, value_); }

private:
    float value_[4] = {};
};

} // namespace qm
