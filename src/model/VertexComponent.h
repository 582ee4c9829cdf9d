#pragma once

#include <cstdint>

namespace qm {

// The eight vertex components in their fixed numbering; every layout is a subset of them.
enum class VertexComponent : int32_t {
    Position,
    Normal,
    Binormal,
    TexCoord0,
    TexCoord1,
    BlendIndices,
    BlendWeights,
    Color,
};

constexpr int32_t kVertexComponents = 8;

// Bytes of one component.
uint32_t componentBytes(VertexComponent component);

} // namespace qm
