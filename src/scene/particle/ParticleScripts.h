#pragma once

namespace qm {

class Particle;

// No target, no bone, identity offset.
void clearParticleLink(Particle& particle);

// Links the particle to a model of its scene at the bone, with an identity offset; the
// script messages and false when the model is missing or the link fails.
bool particleLinkObject(Particle& particle, const char* object, const char* bone);

} // namespace qm
