#pragma once

#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;
struct ParticleEmitterState;
struct ParticleRecord;

// Save-game forms of a layer's emitter (72 bytes) and of one particle (272 bytes),
// field by field. Unused bytes are written as zeros; the curve positions are written
// from the times they follow and recomputed on reading.
constexpr int32_t kEmitterStateSize = 72;
constexpr int32_t kParticleRecordSize = 272;

void writeEmitterState(StreamWriter& out, const ParticleEmitterState& e);
void readEmitterState(StreamReader& in, ParticleEmitterState& e);
void writeParticleRecord(StreamWriter& out, const ParticleRecord& p);
void readParticleRecord(StreamReader& in, ParticleRecord& p);

} // namespace qm
