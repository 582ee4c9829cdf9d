#pragma once

#include "platform/gfx/Records.h"

#include <cstdint>
#include <span>

namespace qm {

struct ParticleQuadElement;

// A vertex of the dynamic batch.
struct BatchVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[2];
};

// The used elements of a span.
int64_t countUsedQuads(std::span<const ParticleQuadElement> elements);
// Six vertices for each used element, two triangles oriented by kind 0..5, from `out` on:
// positions, colours and texture coordinates, the normals left as they are. The elements'
// channels are clamped to [0, 1] in place. m is the camera's inverse view (identity on the
// overlay, whose quads are scaled to pixels). Returns the quads written.
int64_t writeQuadVertices(std::span<ParticleQuadElement> elements, int32_t orientation, bool overlay,
                       const gfx::Matrix& m, BatchVertex* out);
// The same, each corner of each quad worked out on its own: the bytes writeQuadVertices
// must give.
int64_t writeQuadVerticesPlain(std::span<ParticleQuadElement> elements, int32_t orientation, bool overlay,
                               const gfx::Matrix& m, BatchVertex* out);

} // namespace qm
