#pragma once

#include "model/VertexComponent.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

// Where each component sits in one vertex of a mesh stream kind (-1: absent), and the
// vertex size. Kind 24 stores the vertices of kind 2.
struct VertexLayout {
    std::array<int32_t, kVertexComponents> offsets{};
    uint32_t stride = 0;

    bool has(VertexComponent c) const { return offsets[size_t(c)] >= 0; }
    int32_t offset(VertexComponent c) const { return offsets[size_t(c)]; }
};

constexpr int32_t kMeshStreamKinds = 25;

// Null for a kind outside 0..24.
const VertexLayout* vertexLayout(int32_t typeId);

} // namespace qm
