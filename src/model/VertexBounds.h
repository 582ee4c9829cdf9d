#pragma once

#include <cstdint>

namespace qm {

class KzMeshStream;

// The largest magnitude of a vertex's float component (position, normal, binormal, texture
// coordinate, blend weight) a mesh stream takes: beyond it bounds and products overflow.
inline constexpr float kMaxVertexComponent = 1.0e6f;

// True for a finite value within kMaxVertexComponent.
bool vertexValueInBounds(float value);

// The first vertex of the stream with a float component that is not finite or lies beyond
// the bound, or -1.
int64_t firstVertexOutOfBounds(const KzMeshStream& stream);

} // namespace qm
