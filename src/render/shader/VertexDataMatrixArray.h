#pragma once

#include "render/shader/VertexData.h"

#include <vector>

namespace qm {

// A palette of up to 300 matrices filled element by element (the bone palette); the count is
// what the next upload sends.
class VertexDataMatrixArray : public VertexData {
public:
    static constexpr int32_t kCapacity = 300;

    explicit VertexDataMatrixArray(const Binding& binding);

    // An index beyond the palette comes from mesh data: it is logged and ignored.
    void setMatrixElement(int32_t index, const float* m) override;
    void upload(bool onlyIfChanged) override;
    int32_t count() const { return count_; }
    const gfx::Matrix& element(int32_t index) const { return values_[size_t(index)]; }

protected:
    void send(gfx::Device& device) override { table_->setMatrixArray(device, handle_, values_.data(), uint32_t(count_)); }

private:
    std::vector<gfx::Matrix> values_;
    int32_t count_ = 0;
};

} // namespace qm
