#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// A texture sampler: holds no value, only the sampler stages in its register list.
class VertexDataSampler : public VertexData {
public:
    explicit VertexDataSampler(const Binding& binding) : VertexData(Sampler, binding) {}

protected:
    void send(gfx::Device&) override {}
};

} // namespace qm
