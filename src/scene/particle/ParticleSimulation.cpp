/*
 * Spawns, replaces, saves and restores the particles of one effect layer. updateEmitter cuts a
 * frame into small sub-steps; each advances the emission cycle, adds what the curves owe to a
 * pending amount and hands the whole part to emit, which makes room if needed and lets birth fill
 * the new records. The live count in the owner state is shared by the object's layers, so adding,
 * removing, restarting and loading adjust it. The age order, cached bounds, quads and drawn marks
 * are derived from the records, so code that changes the records must update or invalidate them
 * too.
 */
#include "scene/particle/ParticleSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "core/math/ShortRandom.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleStateIO.h"

namespace qm {

namespace {

constexpr float kTurn = 6.283f;

float unit()
{
    return float(randomUnit());
}

// Spherical coordinates: y is cos(a1), and the remaining length sin(a1) is split between x and z
// by a2. Both angles are drawn evenly, so directions gather towards the two y poles.
Vector3 onSphere(float radius)
{
    const float a1 = kTurn * unit();
    const float a2 = kTurn * unit();
    return Vector3{std::sin(a1) * std::sin(a2), std::cos(a1), std::sin(a1) * std::cos(a2)} * radius;
}

// A draw of 0.25 with range 2 gives -2 + 0.25 * 2 * 2 = -1.
float jitter(float range)
{
    return -range + unit() * 2.0f * range;
}

float lerp(float lo, float hi)
{
    return lo + unit() * (hi - lo);
}

// v as a count within 0..most; NaN gives 0.
int32_t countWithin(double v, int32_t most)
{
    return v > 0.0 ? int32_t(std::min(v, double(most))) : 0;
}

} // namespace

// The flag is static, so it switches every simulation at once, not one layer.
void ParticleSimulation::setGeneralPath(bool general)
{
    generalPath_ = general;
}

Pose emitterPose(const ParticleOwnerState& owner)
{
    Pose p = owner.worldPose;
    scaleVector3(p.rotation.row[0], owner.scale.x);
    scaleVector3(p.rotation.row[1], owner.scale.y);
    scaleVector3(p.rotation.row[2], owner.scale.z);
    return p;
}

// The effect is kept by reference and must outlive the simulation; layerIndex must name one of its
// layers, since data() indexes with it directly.
ParticleSimulation::ParticleSimulation(const KzParticleData& effect, int32_t layerIndex)
    : effect_(effect), layerIndex_(layerIndex)
{
}

const ParticleLayerData& ParticleSimulation::data() const
{
    return effect_.layers[size_t(layerIndex_)];
}

void ParticleSimulation::restart(ParticleOwnerState& owner, bool particles)
{
    // The fresh state has rate 0, which makes the next active update draw a new cycle.
    emitter_ = ParticleEmitterState{};
    if (particles) {
        owner.liveCount -= int32_t(particles_.size());
        particles_.clear();
        order_.invalidate();
        placed_.valid = false;
        quadsValid_ = allDrawn_ = unmarkedKnown_ = false;
    }
}

// pending is left alone, so a fraction of a particle owed by the last cycle carries over. With
// cycleDuration 2, cycleVariation 0.5 and a draw of 0.75, the duration is 2 + 0.5 * 0.5 = 2.25 s.
void ParticleSimulation::drawCycle()
{
    const ParticleEmitterBlock& d = data().emitter;
    emitter_.blend = unit();
    emitter_.cycleTime = 0.0;
    emitter_.previous = 0.0;
    const double duration = double(d.cycleDuration) + (2.0 * randomUnit() - 1.0) * double(d.cycleVariation);
    emitter_.duration = std::max(duration, kMinimumDuration);
    emitter_.rate = 1.0 / emitter_.duration;
}

// Mixes the two emission curves by the blend drawn for the cycle. The blend stays fixed within a
// cycle, so the difference between two results is emission and not a change of mix.
double ParticleSimulation::cumulative(double cycleTime) const
{
    const ParticleEmitterBlock& d = data().emitter;
    const double b = emitter_.blend;
    return b * d.emission[0].evaluate(cycleTime) + (1.0 - b) * d.emission[1].evaluate(cycleTime);
}

void ParticleSimulation::updateEmitter(double seconds, ParticleOwnerState& owner)
{
    if (!emitter_.active || owner.paused)
        return;
    // Drawn before the step size is worked out, because the duration of a fresh emitter is still
    // -1.
    if (emitter_.rate == 0.0)
        drawCycle();
    double left = seconds * double(effect_.timeScale);
    // The negated comparison also turns away a NaN time.
    if (!(left > 0.0))
        return;
    // A loaded duration below the drawn minimum would make sub-steps that never end.
    const double duration = emitter_.duration >= kMinimumDuration ? emitter_.duration : kMinimumDuration;
    // A 0.5 s cycle gives steps of 0.005 s; cycles of 1 s and longer use 0.01 s, so one update
    // covers at most 100 s of effect time.
    const double step = std::min(duration * 0.01, 0.01);
    left = std::min(left, step * kMaxSubSteps);
    // One birth budget serves all sub-steps of this update.
    int32_t births = kMaxBirths;
    while (left > 0.0 && emitter_.active) {
        const double dt = std::min(step, left);
        left -= dt;
        emitterSubStep(dt, owner, births);
    }
}

void ParticleSimulation::emitterSubStep(double dt, ParticleOwnerState& owner, int32_t& births)
{
    if (emitter_.rate == 0.0)
        drawCycle();
    emitter_.cycleTime += dt * emitter_.rate;
    const double t = std::min(emitter_.cycleTime, 1.0);
    const double c = cumulative(t);
    // The curves are read as running totals, so the debt grows by their rise since the last
    // sub-step times the duration: a rise of 0.05 in a 2 s cycle owes 0.1 particle.
    emitter_.pending += (c - emitter_.previous) * emitter_.duration;
    emitter_.previous = c;
    if (emitter_.cycleTime >= 1.0) {
        if (!data().emitter.loop) {
            emitter_.active = false;
            emitter_.cycleTime = 0.0;
        } else {
            emitter_.previous = 0.0;
            // The overshoot (1.03 becomes 0.03) is where the births below read their curves. The
            // zero rate then has a new cycle drawn, which starts at 0 again.
            emitter_.cycleTime = emitter_.cycleTime <= 2.0 ? emitter_.cycleTime - 1.0 : 0.0;
        }
        emitter_.rate = 0.0;
    }
    if (emitter_.pending > 1.0) {
        // Curves or a loaded record may owe more than the cap; the rest is dropped.
        emitter_.pending = std::min(emitter_.pending, kMaxPending);
        const double n = std::floor(emitter_.pending);
        // Taken off before emit, which may add refused births back to pending. A debt of 2.7 emits
        // 2 and keeps 0.7; a debt of exactly 1.0 still waits.
        emitter_.pending -= n;
        if (n > 0.0) {
            emit(int32_t(n), owner, births);
            owner.emitted = true;
        }
    }
}

// What a birth reads from the emitter's curves at one place of the cycle.
struct ParticleSimulation::BirthCurves {
    // Evaluates everything at one point of the cycle. The ranges keep both bounding curves'
    // values, and each birth picks from them with its own random draw.
    BirthCurves(const ParticleEmitterBlock& d, ParticleCurve::Point at)
        : velocity{float(d.velocity[0].evaluate(at)), float(d.velocity[1].evaluate(at)),
                   float(d.velocity[2].evaluate(at))},
          lifetime(ParticleCurve::range(d.lifetime[0], d.lifetime[1], at)),
          speed(ParticleCurve::range(d.randomSpeed[0], d.randomSpeed[1], at)),
          size(ParticleCurve::range(d.size[0], d.size[1], at)),
          rotation(ParticleCurve::range(d.rotation[0], d.rotation[1], at))
    {
    }
    Vector3 velocity;
    ParticleCurve::Range lifetime, speed, size, rotation;
};

bool ParticleSimulation::emit(int32_t n, ParticleOwnerState& owner)
{
    // A direct call gets a full budget of its own.
    int32_t births = kMaxBirths;
    return emit(n, owner, births);
}

// Births are counted first, then room is made, then each gets a record. When a lifetime of 0 stops
// the loop, the births before it stay and the remaining ones are dropped.
bool ParticleSimulation::emit(int32_t n, ParticleOwnerState& owner, int32_t& births)
{
    double limit = effect_.maxParticles;
    double wanted = n;
    const bool points = !owner.emissionPoints.empty();
    if (points) {
        // With 10 points and a density of 0.5, m is 5: a request for 3 becomes 15 births and a
        // limit of 100 becomes 500.
        const double m = double(owner.emissionPoints.size()) * owner.pointDensity;
        limit = std::floor(effect_.maxParticles * m);
        wanted = std::floor(n * m);
    }
    n = countWithin(wanted, births);
    // Charged before room is made, so refused births use up the budget too.
    births -= n;
    // The sum is taken in 64 bits so that it cannot overflow. The live count covers all layers,
    // yet makeRoom removes from this one alone.
    const int64_t over = int64_t(owner.liveCount) + n - countWithin(limit, KzParticleData::kMaxParticles);
    if (over > 0) {
        const int32_t unmet = makeRoom(int32_t(std::min<int64_t>(over, INT32_MAX)), owner);
        emitter_.pending = std::min(emitter_.pending + unmet, kMaxPending);
        // n can fall below zero when the object was already over its limit; the loop then makes
        // nothing.
        n -= unmet;
    }
    const ParticleEmitterBlock& d = data().emitter;
    // The cycle time stays put over the emission: every birth reads the curves at one place.
    BirthCurves curves(d, ParticleCurve::at(emitter_.cycleTime));
    const Pose pose = emitterPose(owner);
    Pose inverse;
    if (points)
        invertRigidPose(pose, inverse);
    for (int32_t i = 0; i < n; ++i) {
        Vector3 origin;
        if (points) {
            // Wrapping before the read keeps the shared cursor in range even if the point list has
            // shrunk.
            owner.nextPoint %= owner.emissionPoints.size();
            origin = owner.emissionPoints[owner.nextPoint++];
            transformPoint(origin, inverse);
        }
        if (generalPath_)
            curves = BirthCurves(d, ParticleCurve::at(emitter_.cycleTime));
        const double lifetime = curves.lifetime.pick(randomUnit());
        // A lifetime of 0 ends the emission; no record is kept for it.
        if (lifetime == 0.0)
            return false;
        ++owner.liveCount;
        placed_.valid = false;
        quadsValid_ = allDrawn_ = unmarkedKnown_ = false;
        ParticleRecord& p = particles_.emplace_back();
        birth(p, pose, owner, lifetime, origin, curves);
        // The new age is appended just as the record was, so both keep the same index.
        if (order_.valid())
            order_.push(p.t);
    }
    return true;
}

void ParticleSimulation::birth(ParticleRecord& p, const Pose& pose, const ParticleOwnerState& owner,
                               double lifetime, const Vector3& origin, const BirthCurves& curves)
{
    const ParticleLayerData& layer = data();
    const ParticleEmitterBlock& d = layer.emitter;
    const ParticleMotionBlock& m = layer.motion;
    p.birthPose = pose;
    if (d.shape == ParticleEmitterBlock::Box) {
        p.position.y = lerp(d.boxMin[1], d.boxMax[1]);
        p.position.x = lerp(d.boxMin[0], d.boxMax[0]);
        p.position.z = lerp(d.boxMin[2], d.boxMax[2]);
    } else if (d.shape == ParticleEmitterBlock::Sphere) {
        // One side of the coin places the birth within innerRadius, the other in the shell around
        // it, weighted towards the inside: with radii 1 and 2, draws of 0 and 1 give 2 and 1.1.
        const float r = shortRandomCoin() ? d.innerRadius * unit()
                                          : d.innerRadius + (d.outerRadius - d.innerRadius) / (1.0f + 9.0f * unit());
        p.position = onSphere(r);
    }
    p.position = p.position + Vector3{d.offset[0], d.offset[1], d.offset[2]} + origin;
    p.velocity = curves.velocity;
    p.velocity.y += jitter(d.jitter[1]);
    p.velocity.x += jitter(d.jitter[0]);
    p.velocity.z += jitter(d.jitter[2]);
    const float speed = float(curves.speed.pick(randomUnit()));
    if (speed != 0.0f)
        p.velocity = p.velocity + onSphere(speed);
    p.sizeFactor = float(curves.size.pick(randomUnit()));
    p.rotationFactor = float(curves.rotation.pick(randomUnit()));
    p.gravityDirection = {0.0f, -1.0f, 0.0f};
    // World down is turned by the inverse of the owner's rotation, so that it still points down in
    // the world when seen from the owner's frame.
    if (effect_.worldSpace) {
        Pose inverse;
        invertRigidPose(owner.worldPose, inverse);
        rotateVector(p.gravityDirection, inverse);
    }
    // emit has already turned away a lifetime of 0, so the division is defined; 4 s gives a rate
    // of 0.25.
    p.lifeRate = float(1.0 / lifetime);
    const ParticleLayoutBlock& l = layer.layout;
    // max keeps the modulo from dividing by zero when the layout has no columns.
    const int32_t column = shortRandom() % std::max(l.columnCount, 1);
    if (m.frameMode == 1) {
        if (m.randomStartFrame)
            p.startFrame = float(shortRandom() % std::max(l.frameCount, 1));
        if (m.randomAnimationDirection && shortRandomCoin())
            p.animationDirection = -1.0f;
    }
    const bool hFlip = m.randomHorizontalFlip && shortRandomCoin();
    // A flipped column starts at its right edge and runs back: column 2 of width 0.25 has u 0.75
    // and uWidth -0.25.
    p.u = float(hFlip ? column + 1 : column) * l.columnWidth;
    p.uWidth = hFlip ? -l.columnWidth : l.columnWidth;
    p.verticalFlip = m.randomVerticalFlip && shortRandomCoin() ? 1 : 0;
    p.vHeight = p.verticalFlip ? -l.frameHeight : l.frameHeight;
    p.animationSpeed = lerp(m.animationSpeedMin, m.animationSpeedMax);
    p.initialAngle = lerp(m.angleMin, m.angleMax);
    p.rotationDirection = m.randomRotationDirection && shortRandomCoin() ? -1.0f : 1.0f;
    p.frame = p.startFrame;
    // Flipped vertically, v starts one frame further on and the negative vHeight runs back over
    // the frame.
    p.v = std::floor(p.frame + (p.verticalFlip ? 1.0f : 0.0f)) * l.frameHeight;
    p.meanScale = (owner.scale.x + owner.scale.y + owner.scale.z) * 0.3333f;
}

// Uses the list of unmarked records when it is known and scans them all otherwise. The emptied
// list stays known, which then means that no record is unmarked.
bool ParticleSimulation::markAllDrawn()
{
    if (unmarkedKnown_) {
        for (const uint32_t i : unmarked_)
            particles_[i].drawn = 1;
        unmarked_.clear();
    } else {
        for (ParticleRecord& p : particles_)
            if (!p.drawn)
                p.drawn = 1;
    }
    allDrawn_ = true;
    return !particles_.empty();
}

int32_t ParticleSimulation::makeRoom(int32_t request, ParticleOwnerState& owner)
{
    switch (effect_.replaceMethod) {
    case 0:
        // Nothing gives way, so the whole request comes back as unmet.
        return request;
    case 1: {
        // The oldest particles (largest normalized age, the first of equal ones) give way first.
        if (!order_.valid())
            order_.build(particles_);
        // remove keeps the order in step, so oldest() stays right through the loop. A request for
        // 5 with 3 particles removes 3 and returns 2.
        int32_t removed = 0;
        for (; removed < request && !particles_.empty(); ++removed)
            remove(order_.oldest(), owner);
        return request - removed;
    }
    case 2: {
        const size_t times = std::min(size_t(std::max(request, 0)), particles_.size());
        for (size_t i = 0; i < times; ++i)
            remove(size_t(shortRandom()) % particles_.size(), owner);
        return 0;
    }
    default:
        Log::error("Invalid replace method in particle layer %s", data().emitter.name.c_str());
        return 0;
    }
}

// The last record fills the hole, so a caller walking by index must look at the same index again.
// The age order repeats the same swap. allDrawn_ can stay, since a removal adds no unmarked
// record.
void ParticleSimulation::remove(size_t index, ParticleOwnerState& owner)
{
    particles_[index] = particles_.back();
    particles_.pop_back();
    placed_.valid = false;
    quadsValid_ = unmarkedKnown_ = false;
    if (order_.valid())
        order_.swapRemove(index);
    --owner.liveCount;
}

int32_t ParticleSimulation::saveState(DataStream& stream) const
{
    StreamWriter out(stream);
    writeEmitterState(out, emitter_);
    out.u32(uint32_t(particles_.size()));
    for (const ParticleRecord& p : particles_)
        writeParticleRecord(out, p);
    return out.result();
}

int32_t ParticleSimulation::loadState(DataStream& stream, ParticleOwnerState& owner)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // Emitter and particles are read into locals and moved in only after the last check, which is
    // what keeps the old state on failure.
    ParticleEmitterState emitter;
    readEmitterState(in, emitter);
    const uint32_t count = in.count(kParticleRecordSize);
    if (in.failed())
        return -1;
    std::vector<ParticleRecord> particles(count);
    for (ParticleRecord& p : particles)
        readParticleRecord(in, p);
    if (in.failed())
        return -1;
    // A layer going from 10 records to 25 adds 15 to the owner's count.
    owner.liveCount += int32_t(particles.size()) - int32_t(particles_.size());
    emitter_ = emitter;
    particles_ = std::move(particles);
    order_.invalidate();
    placed_.valid = false;
    quadsValid_ = allDrawn_ = unmarkedKnown_ = false;
    return stream.tell() - start;
}

} // namespace qm
