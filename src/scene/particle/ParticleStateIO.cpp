/*
 * Turns emitter states and particle records into fixed-size binary blocks and back. Each writer
 * and its reader walk the same fields in the same order, zeros on one side matching skips on the
 * other, so a change to one needs the same change in the other and in the size constants. The
 * readers report nothing themselves; the caller checks the stream reader for failure afterwards,
 * as loadState does.
 */
#include "scene/particle/ParticleStateIO.h"

#include <cmath>
#include <cstring>

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/particle/ParticleRecord.h"
#include "scene/particle/ParticleSimulation.h"

namespace qm {

namespace {

// Copies the bit pattern, so the value comes back exactly, negative zero included.
void writeF64(StreamWriter& out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    out.u64(bits);
}

double readF64(StreamReader& in)
{
    const uint64_t bits = in.u64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void writeVector(StreamWriter& out, const Vector3& v)
{
    out.f32(v.x).f32(v.y).f32(v.z);
}

Vector3 readVector(StreamReader& in)
{
    Vector3 v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

// The sample pair and fraction a curve is read at for time t (as the curves evaluate it).
void writeCurvePosition(StreamWriter& out, double t)
{
    // The negated test sends NaN to 0 as well.
    if (!(t > 0.0))
        t = 0.0;
    t = std::min(t, 1.0);
    // 100 samples make 99 intervals: t = 0.5 gives 49.5, hence samples 49 and 50 with fraction
    // 0.5.
    int32_t i = int32_t(std::floor(t * 99.0));
    int32_t j = i + 1;
    double f = t * 99.0 - double(i);
    if (j >= 100) {
        // At t = 1 the second sample would be 100, one past the last, so both indices become 99.
        i = j = 99;
        f = 1.0;
    }
    out.i32(i).i32(j);
    writeF64(out, f);
}

} // namespace

// The 72 bytes are 8 for the flag and its padding, 32 for four doubles, 8 for blend and padding, 8
// for the duration and 16 for the curve position.
void writeEmitterState(StreamWriter& out, const ParticleEmitterState& e)
{
    out.u8(e.active ? 1 : 0).zeros(7);
    writeF64(out, e.cycleTime);
    writeF64(out, e.rate);
    writeF64(out, e.pending);
    writeF64(out, e.previous);
    out.f32(e.blend).zeros(4);
    writeF64(out, e.duration);
    writeCurvePosition(out, e.cycleTime);
}

// Values are taken as stored; updateEmitter later raises a duration that is too short, and
// emitterSubStep caps pending.
void readEmitterState(StreamReader& in, ParticleEmitterState& e)
{
    e.active = in.u8() != 0;
    in.skip(7);
    e.cycleTime = readF64(in);
    e.rate = readF64(in);
    e.pending = readF64(in);
    e.previous = readF64(in);
    e.blend = in.f32();
    in.skip(4);
    e.duration = readF64(in);
    // Two indices and a fraction, which follow from cycleTime and are not kept.
    in.skip(16);
}

void writeParticleRecord(StreamWriter& out, const ParticleRecord& p)
{
    // Three zeros after the single byte bring the floats back to a multiple of 4.
    out.u8(p.drawn).zeros(3).f32(p.u).f32(p.v).f32(p.uWidth).f32(p.vHeight);
    for (float c : p.colour)
        out.f32(c);
    writeVector(out, p.worldPosition);
    out.f32(p.width);
    writeVector(out, p.orientation);
    out.f32(p.height).zeros(4 + 8).f32(p.lifeRate).f32(p.t);
    writeVector(out, p.position);
    writeVector(out, p.gravityDirection);
    writeVector(out, p.velocity);
    out.zeros(4).f32(p.frame).f32(p.startFrame).f32(p.animationDirection).f32(p.animationSpeed);
    out.u8(p.verticalFlip).zeros(3).f32(p.initialAngle).f32(p.rotationDirection).zeros(4);
    // These 16 bytes repeat what p.t already determines.
    writeCurvePosition(out, p.t);
    for (const Vector3& row : p.birthPose.rotation.row)
        writeVector(out, row);
    writeVector(out, p.birthPose.translation);
    writeVector(out, p.worldCopy);
    writeVector(out, p.worldVelocity);
    writeF64(out, p.ageSeconds);
    out.f32(p.meanScale).f32(p.sizeFactor).f32(p.rotationFactor).zeros(4);
}

void readParticleRecord(StreamReader& in, ParticleRecord& p)
{
    p.drawn = in.u8();
    in.skip(3);
    p.u = in.f32();
    p.v = in.f32();
    p.uWidth = in.f32();
    p.vHeight = in.f32();
    for (float& c : p.colour)
        c = in.f32();
    p.worldPosition = readVector(in);
    p.width = in.f32();
    p.orientation = readVector(in);
    p.height = in.f32();
    // Matches the 12 zeros written after the height.
    in.skip(4 + 8);
    p.lifeRate = in.f32();
    p.t = in.f32();
    p.position = readVector(in);
    p.gravityDirection = readVector(in);
    p.velocity = readVector(in);
    in.skip(4);
    p.frame = in.f32();
    p.startFrame = in.f32();
    p.animationDirection = in.f32();
    p.animationSpeed = in.f32();
    p.verticalFlip = in.u8();
    in.skip(3);
    p.initialAngle = in.f32();
    p.rotationDirection = in.f32();
    // 4 unused bytes, then the 16 of the curve position; skipping any other amount would shift the
    // birth pose and all that follows.
    in.skip(4 + 16);
    for (Vector3& row : p.birthPose.rotation.row)
        row = readVector(in);
    p.birthPose.translation = readVector(in);
    p.worldCopy = readVector(in);
    p.worldVelocity = readVector(in);
    p.ageSeconds = readF64(in);
    p.meanScale = in.f32();
    p.sizeFactor = in.f32();
    p.rotationFactor = in.f32();
    in.skip(4);
}

} // namespace qm
