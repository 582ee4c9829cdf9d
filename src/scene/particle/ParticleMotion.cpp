#include "scene/particle/ParticleSimulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/math/Lanes.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleQuad.h"

// The motion of a layer's particles: sub-steps, deaths, placement and the box around them.
namespace qm {

namespace {


// The most motion sub-steps of an update walked particle by particle; more take a walk each.
constexpr int32_t kFusedSteps = 8;

// std::floor without the library call: a value held exactly by an int32_t is truncated and
// stepped down when it was negative; integers (±0 among them), NaN and large values keep
// the library's result.
float floorOf(float x)
{
    // Above zero truncation is the floor.
    if (x > 0.0f && x < 8388608.0f)
        return float(int32_t(x));
    if (!(std::fabs(x) < 8388608.0f))
        return std::floor(x);
    const float r = float(int32_t(x));
    if (r == x)
        return x;
    return r > x ? r - 1.0f : r;
}

// ParticleCurve::at(t) with its clamps as minimum and maximum.
ParticleCurve::Point placeOf(float age)
{
    // NaN and -0 count as 0.
    const double t = std::min(1.0, std::max(0.0, double(age)));
    ParticleCurve::Point p;
    p.i = int32_t(t * 99.0);
    p.j = p.i + 1;
    p.f = t * 99.0 - double(p.i);
    if (p.j >= ParticleCurve::kSamples) {
        p.i = p.j = ParticleCurve::kSamples - 1;
        p.f = 1.0;
    }
    return p;
}

// applyDrag's c -= c^power · factor · dt, the factor found once for a particle.
float dragged(float c, int32_t power, float factor, float dt)
{
    float term = c;
    if (power > 1)
        term *= c;
    if (power > 2)
        term *= c;
    return c - term * factor * dt;
}

} // namespace

// One motion sub-step's length and what follows from it.
struct ParticleSimulation::SubStep {
    double dt = 0.0;
    float step = 0.0f;
    float gravityStep = 0.0f;
};

// What a motion step reads the same for every particle of the layer, found once. A curve
// that holds one value is read without finding each particle's place between samples.
struct ParticleSimulation::MotionStep {
    struct Read {
        const ParticleCurve* curve = nullptr;
        bool constant = false;
        float value = 0.0f;
    };

    MotionStep(const ParticleLayerData& layer, bool visible) : motion(layer.motion), shown(visible)
    {
        const ParticleMotionBlock& m = layer.motion;
        frameMode = m.frameMode;
        frames = float(std::max(layer.layout.frameCount, 1));
        frameHeight = layer.layout.frameHeight;
        flat = layer.layout.quadKind == 5;
        stretch = m.speedStretch != 0;
        if (m.dragMode >= 0 && m.dragMode <= 8) {
            static constexpr int32_t kPower[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
            dragPower = kPower[m.dragMode];
            dragBy = m.dragMode % 3;
        }
        drag = m.drag;
        gravity = m.gravity;
        point = !prepare(size, ParticleMotionBlock::Size, true);
        sizePoint = point && dragPower > 0 && dragBy != 0;
        for (int32_t k = 0; k < 4; ++k)
            point = !prepare(colour[size_t(k)], ParticleMotionBlock::Curve(ParticleMotionBlock::Red + k), shown) || point;
        point = !prepare(rotation, ParticleMotionBlock::Rotation, shown) || point;
        point = !prepare(speedStretch, ParticleMotionBlock::SpeedStretch, shown && stretch) || point;
        dragScales = dragPower > 0 && dragBy != 0;
        for (size_t k = 0; k < 4; ++k) {
            colourValues[k] = colour[k].constant ? colour[k].value : 0.0f;
            if (!colour[k].constant) {
                VaryingColour& c = varyingColours[size_t(varyingColourCount++)];
                c.curve = colour[k].curve;
                c.lane[k] = -1;
            }
        }
    }
    // False when the curve is read per particle at its place.
    bool prepare(Read& r, ParticleMotionBlock::Curve curve, bool read) const
    {
        r.curve = &motion.curve(curve);
        r.constant = read && r.curve->constantFloat(r.value);
        return r.constant || !read;
    }
    SubStep subStep(double seconds) const
    {
        const float s = float(seconds);
        return {seconds, s, gravity * s};
    }
    float read(const Read& r, const ParticleCurve::Point& at) const
    {
        return r.constant ? r.value : float(r.curve->evaluate(at));
    }
    // The drag's factor for a particle of this size.
    float dragFactor(float size) const { return dragBy == 0 ? drag : dragBy == 1 ? drag * size : drag * size * size; }

    const ParticleMotionBlock& motion;
    bool shown;
    bool point = false;  // some read needs the particle's place between samples
    bool sizePoint = false;  // the drag needs the size read there
    int32_t frameMode = 0;
    float frames = 1.0f;
    float frameHeight = 0.0f;
    bool flat = false;
    bool stretch = false;
    int32_t dragPower = 0;  // 0: no drag (a mode outside 0..8)
    int32_t dragBy = 0;     // the drag's factor is k, k·size or k·size²
    float drag = 0.0f;
    float gravity = 0.0f;
    Read size, rotation, speedStretch;
    std::array<Read, 4> colour;
    bool dragScales = false;  // the drag's factor grows with the size
    // The colours that hold one value (0 for the others), and the others' curves and lanes.
    Lanes colourValues{};
    struct VaryingColour {
        const ParticleCurve* curve = nullptr;
        LaneBits lane{};
    };
    std::array<VaryingColour, 4> varyingColours;
    int32_t varyingColourCount = 0;
    // The placement after the last step.
    bool follows = true;
    Pose current;
};

// How the fused walk works out a particle's quad: for a layer not shown (age, motion and
// placement only), shown, or shown with a size and a rotation of one value each and no
// speed stretch.
enum class ParticleSimulation::Look : uint8_t { Hidden, Shown, Plain };

float applyDrag(float c, int32_t mode, float k, float s, float dt)
{
    // Modes 3..8 use c·c, which keeps the sign of neither c nor the drag: kept as stored effects expect.
    static constexpr int32_t kPower[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    if (mode < 0 || mode > 8)
        return c;
    const float factor = mode % 3 == 0 ? k : mode % 3 == 1 ? k * s : k * s * s;
    float term = c;
    for (int32_t i = 1; i < kPower[mode]; ++i)
        term *= c;
    return c - term * factor * dt;
}

void ParticleSimulation::updateMotion(double seconds, ParticleOwnerState& owner, bool shown)
{
    if (particles_.empty() || seconds == 0.0)
        return;
    order_.invalidate();
    placed_.valid = false;
    quadsValid_ = unmarkedKnown_ = false;
    double left = std::min(seconds * double(effect_.timeScale), kMotionStep * kMaxSubSteps);
    MotionStep s(data(), shown);
    s.follows = effect_.worldSpace == 0;
    s.current = emitterPose(owner);
    // A few sub-steps are walked particle by particle, each taken through all of them.
    bool placed = !generalPath_ && moveFused(s, left, owner);
    while (left > 0.0 && !placed) {
        const double dt = std::min(kMotionStep, left);
        left -= dt;
        if (generalPath_) {
            move(dt, owner, shown);
        } else {
            // What a sub-step draws (frame, colour, size, orientation) is rewritten by the
            // next one from the age, velocity and curves alone: only the last one works it out,
            // and places each particle as it goes (the kill box reads the emitter frame only).
            move(s, s.subStep(dt), owner, !(left > 0.0));
            placed = !(left > 0.0);
        }
    }
    if (effect_.killBoxMode == 1)
        applyKillBox(owner);
    if (!placed)
        place(owner);
}

void ParticleSimulation::move(double dt, ParticleOwnerState& owner, bool shown)
{
    for (size_t i = 0; i < particles_.size();) {
        ParticleRecord& p = particles_[i];
        p.t += p.lifeRate * float(dt);
        if (p.t < 0.0f || p.t > 1.0f) {
            remove(i, owner);  // the moved-in record is processed next
            continue;
        }
        moveOne(p, dt, shown);
        ++i;
    }
}

namespace {

// The corners of the box around particles, x, y and z in lanes (the fourth unused).
struct Box {
    Lanes lo{1e8f, 1e8f, 1e8f, 1e8f};
    Lanes hi{-1e8f, -1e8f, -1e8f, -1e8f};

    // Grown around the particle's quad: each lane as std::min and std::max test it.
    [[gnu::always_inline]] void grow(const ParticleRecord& p)
    {
        grow(Lanes{p.worldCopy.x, p.worldCopy.y, p.worldCopy.z, 0.0f}, p.width + p.height);
    }
    // The same around a quad at `at` (x, y and z in lanes) reaching r = width + height.
    [[gnu::always_inline]] void grow(Lanes at, float r)
    {
        const Lanes reach = splat(r);
        const Lanes below = at - reach, above = at + reach;
        lo = below < lo ? below : lo;
        hi = hi < above ? above : hi;
    }
    Vector3 low() const { return {lo[0], lo[1], lo[2]}; }
    Vector3 high() const { return {hi[0], hi[1], hi[2]}; }
};

// One particle's world position, its orientation and velocity turned into the world when it
// stretches, its size scaled by the owner's. `general` normalises every orientation.
template <bool stretch>
[[gnu::always_inline]] inline void placeRecord(ParticleRecord& p, const Pose& pose, bool general)
{
    p.worldPosition = p.position;
    transformPoint(p.worldPosition, pose);
    if (stretch) {
        rotateVector(p.orientation, pose);
        p.worldVelocity = p.velocity;
        rotateVector(p.worldVelocity, pose);
    }
    p.worldCopy = p.worldPosition;
    p.width *= p.meanScale;
    p.height *= p.meanScale;
    // A vector of squared length exactly 1 normalises to itself: the fast path skips it.
    const float squared = dot(p.orientation, p.orientation);
    if (general || squared != 1.0f)
        p.orientation = squared > 0.000001f ? normalize(p.orientation) : Vector3{0.0f, 1.0f, 0.0f};
}

} // namespace

// moveOne(p, dt, shown) with what every particle shares read once; without `drawn` the age,
// velocity and position only.
template <bool drawn, bool shown>
[[gnu::always_inline]] inline void ParticleSimulation::moveOne(ParticleRecord& p, const MotionStep& s,
                                                               const SubStep& k)
{
    ParticleCurve::Point at;
    if (drawn ? s.point : s.sizePoint)
        at = ParticleCurve::at(p.t);
    if constexpr (!drawn) {
        // The size only matters to a drag that scales with it.
        if (shown)
            p.ageSeconds += k.dt;
        accelerate(p, s, k, s.dragPower > 0 && s.dragBy != 0 ? p.sizeFactor * s.read(s.size, at) : 0.0f);
        return;
    }
    const float size = p.sizeFactor * s.read(s.size, at);
    if (shown) {
        p.ageSeconds += k.dt;
        float f = 0.0f;
        if (s.frameMode == 1) {
            f = float(p.ageSeconds) * (p.animationSpeed * p.animationDirection) + p.startFrame;
            f = std::fmod(f, s.frames);
            if (f < 0.0f)
                f += s.frames;
        } else if (s.frameMode == 0) {
            f = p.t * s.frames;
        }
        p.frame = f;
        p.v = floorOf(f + (p.verticalFlip ? 1.0f : 0.0f)) * s.frameHeight;
        for (size_t k = 0; k < 4; ++k)
            p.colour[k] = s.read(s.colour[k], at);
        p.width = p.height = size;
    } else {
        p.width = p.height = 0.5f * size;
    }
    accelerate(p, s, k, size);
    if (!shown) {
        p.orientation = {0.0f, 1.0f, 0.0f};
        return;
    }
    if (s.stretch)
        p.height = (length(p.velocity) * s.read(s.speedStretch, at) + 1.0f) * p.height;
    const float angle = p.initialAngle + p.rotationFactor * (p.rotationDirection * s.read(s.rotation, at));
    if (angle == 0.0f) {
        // sin(±0) is ±0 and cos(±0) 1: a vector of length 1 that normalising gives back.
        p.orientation = s.flat ? Vector3{angle, 0.0f, 1.0f} : Vector3{angle, 1.0f, 0.0f};
        return;
    }
    p.orientation = s.flat ? Vector3{std::sin(angle), 0.0f, std::cos(angle)}
                           : Vector3{std::sin(angle), std::cos(angle), 0.0f};
    p.orientation = normalize(p.orientation);
}

// Drag, gravity and the move by the velocity over the step.
[[gnu::always_inline]] inline void ParticleSimulation::accelerate(ParticleRecord& p, const MotionStep& s,
                                                                  const SubStep& k, float size)
{
    if (s.dragPower > 0) {
        const float factor = s.dragBy == 0 ? s.drag : s.dragBy == 1 ? s.drag * size : s.drag * size * size;
        p.velocity.x = dragged(p.velocity.x, s.dragPower, factor, k.step);
        p.velocity.y = dragged(p.velocity.y, s.dragPower, factor, k.step);
        p.velocity.z = dragged(p.velocity.z, s.dragPower, factor, k.step);
    }
    if (s.gravity != 0.0f)
        p.velocity = p.velocity + p.gravityDirection * k.gravityStep;
    p.position = p.position + p.velocity * k.step;
}

// One sub-step in the loop made for whether it is the last, the layer is shown and the
// particles follow the emitter.
void ParticleSimulation::move(const MotionStep& s, const SubStep& k, ParticleOwnerState& owner, bool drawn)
{
    if (!drawn)
        s.shown ? move<false, true, true>(s, k, owner) : move<false, false, true>(s, k, owner);
    else if (s.follows)
        s.shown ? move<true, true, true>(s, k, owner) : move<true, false, true>(s, k, owner);
    else
        s.shown ? move<true, true, false>(s, k, owner) : move<true, false, false>(s, k, owner);
}

template <bool drawn, bool shown, bool follows>
void ParticleSimulation::move(const MotionStep& step, const SubStep& subStep, ParticleOwnerState& owner)
{
    // Copies of their own: stores to the particles cannot change them, so they stay in registers.
    const MotionStep s = step;
    const SubStep k = subStep;
    // Removing pops the last record: the array stays where it is.
    ParticleRecord* const records = particles_.data();
    size_t count = particles_.size();
    // A record is placed where it stays (removing moves only later ones): bounds() met in
    // the same order.
    Box box;
    for (size_t i = 0; i < count;) {
        ParticleRecord& p = records[i];
        p.t += p.lifeRate * k.step;
        if (p.t < 0.0f || p.t > 1.0f) {
            remove(i, owner);  // the moved-in record is processed next
            count = particles_.size();
            continue;
        }
        moveOne<drawn, shown>(p, s, k);
        if constexpr (drawn) {
            const Pose pose = follows ? s.current : p.birthPose;
            s.stretch ? placeRecord<true>(p, pose, false) : placeRecord<false>(p, pose, false);
            box.grow(p);
        }
        ++i;
    }
    if constexpr (drawn)
        placed_ = {true, box.low(), box.high()};
}

bool ParticleSimulation::moveFused(const MotionStep& s, double seconds, ParticleOwnerState& owner)
{
    std::array<SubStep, kFusedSteps> steps;
    int32_t count = 0;
    for (double left = seconds; left > 0.0; ++count) {
        if (count == kFusedSteps)
            return false;
        const double dt = std::min(kMotionStep, left);
        left -= dt;
        steps[size_t(count)] = s.subStep(dt);
    }
    if (count < 2)
        return false;
    // Room for every record to die: the walk allocates only after the array has grown.
    if (deaths_.capacity() < particles_.size())
        deaths_.reserve(particles_.capacity());
    if (unmarked_.capacity() < kMaxUnmarked)
        unmarked_.reserve(kMaxUnmarked);
    if (quads_.size() < particles_.size())
        quads_.resize(particles_.size());
    Look look = Look::Shown;
    if (!s.shown)
        look = Look::Hidden;
    else if (!s.stretch && s.size.constant && s.rotation.constant)
        look = Look::Plain;
    // The usual look with its drag and gravity chosen for the layer.
    const int32_t motion = s.dragPower * 2 + (s.gravity != 0.0f ? 1 : 0);
    const auto walk = [&]<bool follows>() {
        const auto plain = [&]<int32_t m>() { moveFused<follows, Look::Plain, m>(s, steps.data(), count, owner); };
        if (look == Look::Plain) {
            switch (motion) {
            case 0: plain.template operator()<0>(); break;
            case 1: plain.template operator()<1>(); break;
            case 2: plain.template operator()<2>(); break;
            case 3: plain.template operator()<3>(); break;
            case 4: plain.template operator()<4>(); break;
            case 5: plain.template operator()<5>(); break;
            case 6: plain.template operator()<6>(); break;
            default: plain.template operator()<7>(); break;
            }
        } else if (look == Look::Shown) {
            moveFused<follows, Look::Shown, -1>(s, steps.data(), count, owner);
        } else {
            moveFused<follows, Look::Hidden, -1>(s, steps.data(), count, owner);
        }
    };
    if (s.follows)
        walk.template operator()<true>();
    else
        walk.template operator()<false>();
    return true;
}

namespace {

// The three floats `offset` bytes into `base` in lanes, the fourth zero; the four bytes after
// them must be readable.
[[gnu::always_inline]] inline Lanes threeAt(const void* base, size_t offset)
{
    return withoutLane3(lanesAt(static_cast<const char*>(base) + offset));
}

Lanes threeOf(const Vector3& v)
{
    return Lanes{v.x, v.y, v.z, 0.0f};
}

// Lanes 0 to n - 1 of x written `offset` bytes into `base`.
template <size_t n>
[[gnu::always_inline]] inline void store(void* base, size_t offset, Lanes x)
{
    static_assert(n == 3 || n == 4);
    char* to = static_cast<char*>(base) + offset;
    if constexpr (n == 4)
        std::memcpy(to, &x, sizeof x);
    else
        storeThree(to, x);
}

float length3(Lanes v)
{
    return length(Vector3{v[0], v[1], v[2]});
}

// One motion sub-step of the fused walk: its length and gravity's step in every lane.
struct FusedStep {
    Lanes step, gravityStep;
    double dt;
    float scalar;
};

// A particle's age, velocity and position through the sub-steps as moveOne() and
// accelerate() take them: drag of the given power (0: none) by the factor that factor(t)
// gives at each new age, gravity when on. The sub-step it dies in (from 1), or 0.
// A power of -1 takes the power and gravity from `dragPower` and `pull` instead.
template <int32_t power, bool gravity, bool shown, typename Factor>
[[gnu::always_inline]] inline uint32_t throughSteps(const FusedStep* steps, int32_t count, float rate, float& t,
                                                    double& age, Lanes& x, Lanes& v, Lanes down, const Factor& factor,
                                                    int32_t dragPower = power, bool pull = gravity)
{
    // False when the particle dies in the sub-step.
    const auto one = [&](const FusedStep& sub) __attribute__((always_inline)) {
        t += rate * sub.scalar;
        if (t < 0.0f || t > 1.0f)
            return false;
        if (shown)
            age += sub.dt;
        const int32_t n = power >= 0 ? power : dragPower;
        if (n > 0) {
            Lanes term = v;
            if (n > 1)
                term *= v;
            if (n > 2)
                term *= v;
            v = v - term * splat(factor(t)) * sub.step;
        }
        if (power >= 0 ? gravity : pull)
            v = v + down * sub.gravityStep;
        x = x + v * sub.step;
        return true;
    };
    // Two sub-steps at least, the usual number; a loop for the rest.
    if (!one(steps[0]))
        return 1;
    if (!one(steps[1]))
        return 2;
#pragma GCC unroll 1
    for (int32_t k = 2; k < count; ++k)
        if (!one(steps[k]))
            return uint32_t(k + 1);
    return 0;
}

} // namespace

template <bool follows, ParticleSimulation::Look look, int32_t motion>
void ParticleSimulation::moveFused(const MotionStep& step, const SubStep* subSteps, int32_t count,
                                   ParticleOwnerState& owner)
{
    constexpr bool shown = look != Look::Hidden, plain = look == Look::Plain;
    // Copies of their own, as in move().
    const MotionStep s = step;
    std::array<FusedStep, kFusedSteps> steps;
    for (int32_t k = 0; k < count; ++k) {
        const SubStep& sub = subSteps[k];
        steps[size_t(k)] = {splat(sub.step), splat(sub.gravityStep), sub.dt, sub.step};
    }
    // The emitter's pose in lanes for particles that follow it.
    const Lanes r0 = threeOf(s.current.rotation.row[0]), r1 = threeOf(s.current.rotation.row[1]),
                r2 = threeOf(s.current.rotation.row[2]), moved = threeOf(s.current.translation);
    constexpr size_t kPose = offsetof(ParticleRecord, birthPose);
    constexpr size_t kAhead = 8;
    const bool stretch = !plain && s.stretch;
    const bool sizeFixed = plain || s.size.constant;
    const float sizeValue = s.size.value;
    const ParticleCurve& sizeCurve = *s.size.curve;
    // The drag's power and whether gravity pulls, in one, when each particle chooses.
    const int32_t kind = s.dragPower * 2 + (s.gravity != 0.0f ? 1 : 0);
    const bool sizePoint = !sizeFixed && s.dragScales;
    ParticleRecord* const records = particles_.data();
    ParticleQuadElement* const quads = quads_.data();
    const size_t size = particles_.size();
    deaths_.clear();
    unmarked_.clear();
    bool unmarkedKept = true;
    Box box;
    for (size_t i = 0; i < size; ++i) {
        ParticleRecord& p = records[i];
        // The lines this walk reads and writes of a record and a quad a few ahead: a prefetch
        // past the arrays' ends does not fault.
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(&p) + kAhead * sizeof(ParticleRecord);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 128), 1);
        const uintptr_t quadAhead = reinterpret_cast<uintptr_t>(quads + i) + kAhead * sizeof(ParticleQuadElement);
        __builtin_prefetch(reinterpret_cast<const void*>(quadAhead), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(quadAhead + 64), 1);
        const float rate = p.lifeRate, sizeFactor = p.sizeFactor;
        float t = p.t;
        double age = p.ageSeconds;
        Lanes x = threeAt(&p, offsetof(ParticleRecord, position));
        Lanes v = threeAt(&p, offsetof(ParticleRecord, velocity));
        const Lanes down = threeAt(&p, offsetof(ParticleRecord, gravityDirection));
        // A size curve of one value gives every sub-step the same size and drag factor.
        const float fixedSize = sizeFactor * sizeValue;
        const float fixedFactor = s.dragFactor(fixedSize);
        const auto factor = [&](float now) __attribute__((always_inline)) {
            return sizePoint ? s.dragFactor(sizeFactor * float(sizeCurve.evaluate(placeOf(now)))) : fixedFactor;
        };
        // Every sub-step's motion in one, made for the drag's power and gravity.
        const auto through = [&]<int32_t power, bool pull>() __attribute__((always_inline)) {
            return throughSteps<power, pull, shown>(steps.data(), count, rate, t, age, x, v, down, factor);
        };
        uint32_t died = 0;
        if (!shown) {
            // A layer not shown takes the drag and gravity as they come.
            died = throughSteps<-1, false, shown>(steps.data(), count, rate, t, age, x, v, down, factor, s.dragPower,
                                                  s.gravity != 0.0f);
        } else if constexpr (motion >= 0) {
            died = through.template operator()<motion / 2, motion % 2 == 1>();
        } else {
            switch (kind) {
            case 0: died = through.template operator()<0, false>(); break;
            case 1: died = through.template operator()<0, true>(); break;
            case 2: died = through.template operator()<1, false>(); break;
            case 3: died = through.template operator()<1, true>(); break;
            case 4: died = through.template operator()<2, false>(); break;
            case 5: died = through.template operator()<2, true>(); break;
            case 6: died = through.template operator()<3, false>(); break;
            default: died = through.template operator()<3, true>(); break;
            }
        }
        if (died != 0) {
            deaths_.push_back({uint32_t(i), died});
            continue;
        }
        if (!p.drawn) {
            if (unmarked_.size() < kMaxUnmarked)
                unmarked_.push_back(uint32_t(i));
            else
                unmarkedKept = false;
        }
        // The rest of the last sub-step.
        ParticleCurve::Point at;
        if (s.point)
            at = placeOf(t);
        const float particleSize = sizeFixed ? fixedSize : sizeFactor * float(sizeCurve.evaluate(at));
        float width = 0.5f * particleSize, height = width;
        float top = 0.0f;
        Lanes colour;
        if (shown) {
            float f = 0.0f;
            if (s.frameMode == 0) {
                f = t * s.frames;
            } else if (s.frameMode == 1) {
                f = float(age) * (p.animationSpeed * p.animationDirection) + p.startFrame;
                f = std::fmod(f, s.frames);
                if (f < 0.0f)
                    f += s.frames;
            }
            p.frame = f;
            top = floorOf(f + (p.verticalFlip ? 1.0f : 0.0f)) * s.frameHeight;
            colour = s.colourValues;
            for (int32_t c = 0; c < s.varyingColourCount; ++c) {
                const MotionStep::VaryingColour& vary = s.varyingColours[size_t(c)];
                const LaneBits value = LaneBits(splat(float(vary.curve->evaluate(at))));
                colour = Lanes((LaneBits(colour) & ~vary.lane) | (value & vary.lane));
            }
            width = height = particleSize;
        } else {
            colour = lanesAt(&p.colour);
        }
        // The orientation; `unit` when its squared length is exactly 1.
        Lanes o{0.0f, 1.0f, 0.0f, 0.0f};
        bool unit = true;
        if (shown) {
            if (stretch)
                height = (length3(v) * s.read(s.speedStretch, at) + 1.0f) * height;
            const float rotation = plain ? s.rotation.value : s.read(s.rotation, at);
            const float angle = p.initialAngle + p.rotationFactor * (p.rotationDirection * rotation);
            if (angle == 0.0f) {
                // sin(±0) is ±0 and cos(±0) 1.
                o = s.flat ? Lanes{angle, 0.0f, 1.0f, 0.0f} : Lanes{angle, 1.0f, 0.0f, 0.0f};
            } else {
                const Vector3 n = normalize(s.flat ? Vector3{std::sin(angle), 0.0f, std::cos(angle)}
                                                   : Vector3{std::sin(angle), std::cos(angle), 0.0f});
                o = threeOf(n);
                unit = false;
            }
        }
        // The placement, as placeRecord() makes it.
        Lanes world;
        if (follows) {
            world = rowTimes(x, r0, r1, r2) + moved;
            if (stretch) {
                o = rowTimes(o, r0, r1, r2);
                store<3>(&p, offsetof(ParticleRecord, worldVelocity), rowTimes(v, r0, r1, r2));
            }
        } else {
            const Lanes b0 = threeAt(&p, kPose + offsetof(Pose, rotation)),
                        b1 = threeAt(&p, kPose + offsetof(Pose, rotation) + sizeof(Vector3)),
                        b2 = threeAt(&p, kPose + offsetof(Pose, rotation) + 2 * sizeof(Vector3));
            world = rowTimes(x, b0, b1, b2) + threeAt(&p, kPose + offsetof(Pose, translation));
            if (stretch) {
                o = rowTimes(o, b0, b1, b2);
                store<3>(&p, offsetof(ParticleRecord, worldVelocity), rowTimes(v, b0, b1, b2));
            }
        }
        const float meanScale = p.meanScale;
        width *= meanScale;
        height *= meanScale;
        if (!unit || stretch) {
            Vector3 n{o[0], o[1], o[2]};
            const float squared = dot(n, n);
            if (squared != 1.0f) {
                n = squared > 0.000001f ? normalize(n) : Vector3{0.0f, 1.0f, 0.0f};
                o = threeOf(n);
            }
        }
        box.grow(world, width + height);

        // The quad first, as writeParticleQuad() copies it from the record as it will be, and
        // marked used; then the record. Each block of four lanes is written before the field
        // its fourth lane runs into.
        ParticleQuadElement& q = quads[i];
        store<4>(&q, 0, lanesAt(&p));
        q.used = 1;
        if (shown)
            q.top = top;
        q.height = p.vHeight;
        store<4>(&q, offsetof(ParticleQuadElement, red), colour);
        store<4>(&q, offsetof(ParticleQuadElement, centre), world);
        q.quadWidth = width;
        store<4>(&q, offsetof(ParticleQuadElement, direction), o);
        q.quadHeight = height;
        store<3>(&q, offsetof(ParticleQuadElement, axis), o);
        p.t = t;
        if (shown) {
            p.ageSeconds = age;
            p.v = top;
            store<4>(&p, offsetof(ParticleRecord, colour), colour);
        }
        static_assert(offsetof(ParticleRecord, velocity) == offsetof(ParticleRecord, position) + sizeof(Vector3));
        store<4>(&p, offsetof(ParticleRecord, position), x);
        store<3>(&p, offsetof(ParticleRecord, velocity), v);
        store<4>(&p, offsetof(ParticleRecord, worldPosition), world);
        p.width = width;
        store<4>(&p, offsetof(ParticleRecord, orientation), o);
        p.height = height;
        store<3>(&p, offsetof(ParticleRecord, worldCopy), world);
    }
    const bool died = !deaths_.empty();
    if (died)
        removeDeaths(owner);
    // After deaths the box met the records in another order than the array's: the same box
    // but for the sign a side at zero takes, which bounds() then finds in the array's order.
    const Vector3 lo = box.low(), hi = box.high();
    const bool zero = lo.x == 0.0f || lo.y == 0.0f || lo.z == 0.0f || hi.x == 0.0f || hi.y == 0.0f || hi.z == 0.0f;
    placed_ = {!(died && zero), lo, hi};
    quadsValid_ = true;
    unmarkedKnown_ = unmarkedKept;
}

void ParticleSimulation::removeDeaths(ParticleOwnerState& owner)
{
    size_t size = particles_.size();
    size_t end = deaths_.size();  // past the last entry still to remove
    // A record moved into a hole keeps a later sub-step's death: the sub-steps in turn meet it.
    for (uint32_t k = 1; k <= uint32_t(kFusedSteps) && end > 0; ++k) {
        // Sub-step k's walk: each of its deaths in index order gives its place to the last
        // record, which that walk meets there next.
        for (size_t j = 0; j < end; ++j) {
            if (deaths_[j].step != k)
                continue;
            const uint32_t hole = deaths_[j].index;
            deaths_[j].step = 0;
            for (;;) {
                --owner.liveCount;
                const size_t back = --size;
                while (end > 0 && deaths_[end - 1].step == 0)
                    --end;
                if (back == hole)
                    break;
                particles_[hole] = particles_[back];
                quads_[hole] = quads_[back];
                for (uint32_t& u : unmarked_)
                    if (u == back)
                        u = hole;
                if (end > 0 && deaths_[end - 1].index == back) {
                    Death& moved = deaths_[end - 1];
                    const uint32_t step = moved.step;
                    moved.step = 0;
                    if (step == k)
                        continue;  // dead in this sub-step too: it leaves the hole in turn
                    deaths_[j] = {hole, step};
                }
                break;
            }
        }
    }
    particles_.resize(size);
}

void ParticleSimulation::moveOne(ParticleRecord& p, double dt, bool shown)
{
    const ParticleLayerData& layer = data();
    const ParticleMotionBlock& m = layer.motion;
    const ParticleLayoutBlock& l = layer.layout;
    const double t = p.t;
    const ParticleCurve::Point at = ParticleCurve::at(t);
    const float size = p.sizeFactor * float(m.curve(ParticleMotionBlock::Size).evaluate(at));
    const float step = float(dt);
    if (shown) {
        p.ageSeconds += dt;
        float f = 0.0f;
        const float frames = float(std::max(l.frameCount, 1));
        if (m.frameMode == 1) {
            f = float(p.ageSeconds) * (p.animationSpeed * p.animationDirection) + p.startFrame;
            f = std::fmod(f, frames);
            if (f < 0.0f)
                f += frames;
        } else if (m.frameMode == 0) {
            f = float(t) * frames;
        }
        p.frame = f;
        p.v = std::floor(f + (p.verticalFlip ? 1.0f : 0.0f)) * l.frameHeight;
        for (int32_t k = 0; k < 4; ++k)
            p.colour[size_t(k)] = float(m.curves[size_t(ParticleMotionBlock::Red + k)].evaluate(at));
        p.width = p.height = size;
    } else {
        p.width = p.height = 0.5f * size;
    }
    p.velocity.x = applyDrag(p.velocity.x, m.dragMode, m.drag, size, step);
    p.velocity.y = applyDrag(p.velocity.y, m.dragMode, m.drag, size, step);
    p.velocity.z = applyDrag(p.velocity.z, m.dragMode, m.drag, size, step);
    if (m.gravity != 0.0f)
        p.velocity = p.velocity + p.gravityDirection * (m.gravity * step);
    p.position = p.position + p.velocity * step;
    if (!shown) {
        p.orientation = {0.0f, 1.0f, 0.0f};
        return;
    }
    if (m.speedStretch)
        p.height = (length(p.velocity) * float(m.curve(ParticleMotionBlock::SpeedStretch).evaluate(at)) + 1.0f) *
                   p.height;
    const float angle =
        p.initialAngle + p.rotationFactor * (p.rotationDirection * float(m.curve(ParticleMotionBlock::Rotation).evaluate(at)));
    p.orientation = l.quadKind == 5 ? Vector3{std::sin(angle), 0.0f, std::cos(angle)}
                                    : Vector3{std::sin(angle), std::cos(angle), 0.0f};
    p.orientation = normalize(p.orientation);
}

void ParticleSimulation::applyKillBox(ParticleOwnerState& owner)
{
    const Vector3 s = owner.scale;
    const Vector3 lo{effect_.killBoxMin[0] * s.x, effect_.killBoxMin[1] * s.y, effect_.killBoxMin[2] * s.z};
    const Vector3 hi{effect_.killBoxMax[0] * s.x, effect_.killBoxMax[1] * s.y, effect_.killBoxMax[2] * s.z};
    for (size_t i = 0; i < particles_.size();) {
        const Vector3& p = particles_[i].position;
        const bool inside = p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
        if (inside)
            ++i;
        else
            remove(i, owner);
    }
}

// place(owner) for one way of following the emitter and of stretching.
template <bool follows, bool stretch>
void ParticleSimulation::placeAll(const Pose& current)
{
    const bool general = generalPath_;
    for (ParticleRecord& p : particles_) {
        // A copy of the pose: stores to the record cannot change it.
        const Pose pose = follows ? current : p.birthPose;
        placeRecord<stretch>(p, pose, general);
    }
}

void ParticleSimulation::place(const ParticleOwnerState& owner)
{
    const bool follows = effect_.worldSpace == 0;
    const Pose current = emitterPose(owner);
    const bool stretch = data().motion.speedStretch != 0;
    if (follows)
        stretch ? placeAll<true, true>(current) : placeAll<true, false>(current);
    else
        stretch ? placeAll<false, true>(current) : placeAll<false, false>(current);
}

void ParticleSimulation::bounds(const ParticleOwnerState& owner, Vector3& centre, Vector3& halfExtents) const
{
    if (particles_.empty()) {
        centre = owner.worldPose.translation;
        halfExtents = {0.3f, 0.3f, 0.3f};
        return;
    }
    Vector3 lo = placed_.lo, hi = placed_.hi;
    if (!placed_.valid) {
        Box box;
        for (const ParticleRecord& p : particles_)
            box.grow(p);
        lo = box.low();
        hi = box.high();
    }
    halfExtents = (hi - lo) * 0.5f;
    for (float* h : {&halfExtents.x, &halfExtents.y, &halfExtents.z})
        if (*h < 0.2f)
            *h = 0.5f;
    centre = lo + halfExtents;
}

} // namespace qm
