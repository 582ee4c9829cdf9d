#pragma once

#include "render/ParticleQuadElement.h"
#include "scene/particle/ParticleRecord.h"

#include <cstddef>
#include <cstring>

namespace qm {

// A record starts with the fields of a quad up to its height, in the same places.
static_assert(offsetof(ParticleRecord, drawn) == offsetof(ParticleQuadElement, used) &&
              offsetof(ParticleRecord, u) == offsetof(ParticleQuadElement, left) &&
              offsetof(ParticleRecord, v) == offsetof(ParticleQuadElement, top) &&
              offsetof(ParticleRecord, uWidth) == offsetof(ParticleQuadElement, width) &&
              offsetof(ParticleRecord, vHeight) == offsetof(ParticleQuadElement, height) &&
              offsetof(ParticleRecord, colour) == offsetof(ParticleQuadElement, red) &&
              offsetof(ParticleRecord, worldPosition) == offsetof(ParticleQuadElement, centre) &&
              offsetof(ParticleRecord, width) == offsetof(ParticleQuadElement, quadWidth) &&
              offsetof(ParticleRecord, orientation) == offsetof(ParticleQuadElement, direction) &&
              offsetof(ParticleRecord, height) == offsetof(ParticleQuadElement, quadHeight) &&
              offsetof(ParticleQuadElement, axis) == offsetof(ParticleRecord, height) + sizeof(float));

// Every field of the quad from the particle's record: the texture rectangle, colour,
// position, width, orientation and height copied as one block, the axis along the orientation.
inline void writeParticleQuad(ParticleQuadElement& q, const ParticleRecord& p)
{
    std::memcpy(static_cast<void*>(&q), &p, offsetof(ParticleQuadElement, axis));
    q.axis = q.direction;
}

} // namespace qm
