#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/Pose.h"
#include "render/ParticleQuadElement.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleAgeOrder.h"
#include "scene/particle/ParticleRecord.h"

namespace qm {

class DataStream;
struct ParticleLayerData;

// What a layer's simulation reads of its particle object and reports back to it.
struct ParticleOwnerState {
    Pose worldPose;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool paused = false;
    int32_t liveCount = 0;  // over all layers of the object
    bool emitted = false;   // set when a layer emitted
    // World points births are spread over (cyclically), thinned or thickened by the density.
    std::vector<Vector3> emissionPoints;
    float pointDensity = 1.0f;
    size_t nextPoint = 0;
};

// The emitter of a layer: where it is in its cycle and how many particles it owes.
struct ParticleEmitterState {
    bool active = true;
    double cycleTime = 0.0;  // 0..1
    double rate = 0.0;       // 1 / duration; 0: a new cycle must be drawn
    double pending = 0.0;
    double previous = 0.0;   // last cumulative emission
    float blend = 0.0f;
    double duration = -1.0;
};

// The emission and motion of one layer of an effect, apart from scene, camera and device.
class ParticleSimulation {
public:
    static constexpr double kMotionStep = 1.0 / 85.0;
    // A drawn cycle shorter than this would make the emitter's sub-steps never end.
    static constexpr double kMinimumDuration = 0.001;
    static constexpr double kMaxPending = 1000.0;
    // The most sub-steps one update takes; a longer frame loses the rest of its time.
    static constexpr double kMaxSubSteps = 10000.0;
    // The most births one emission or one emitter update makes, and the most live particles
    // of an object whatever its effect's limit or emission points ask; births past them are
    // dropped.
    static constexpr int32_t kMaxBirths = KzParticleData::kMaxParticles;

    ParticleSimulation(const KzParticleData& effect, int32_t layerIndex);

    // Emitter back to the start of a cycle; with particles false the live ones stay.
    void restart(ParticleOwnerState& owner, bool particles);
    // One frame of emission: sub-steps of min(duration / 100, 0.01) s of effect time.
    void updateEmitter(double seconds, ParticleOwnerState& owner);
    // One frame of motion in sub-steps of 1/85 s of effect time, then the kill box and
    // the world placement. `shown`: the layer is enabled and visible.
    void updateMotion(double seconds, ParticleOwnerState& owner, bool shown);
    // Emits n particles (at most kMaxBirths); false when a drawn lifetime is 0.
    bool emit(int32_t n, ParticleOwnerState& owner);
    // Removes up to `request` particles by the effect's replace method; the part of the
    // request it made no room for.
    int32_t makeRoom(int32_t request, ParticleOwnerState& owner);
    void remove(size_t index, ParticleOwnerState& owner);
    // The box around the particles: centre and half extents (each at least 0.5 when
    // below 0.2); around the owner with size 0.3 when there are none.
    void bounds(const ParticleOwnerState& owner, Vector3& centre, Vector3& halfExtents) const;

    // The emitter block, then the particle count and the particles: bytes written or read,
    // or negative. A failed load keeps the state it had; a good one moves the owner's live
    // count by the change in particles.
    int32_t saveState(DataStream& stream) const;
    int32_t loadState(DataStream& stream, ParticleOwnerState& owner);

    ParticleEmitterState& emitter() { return emitter_; }
    // The particles to change: the age order kept for making room is rebuilt when next needed.
    std::vector<ParticleRecord>& particles()
    {
        order_.invalidate();
        placed_.valid = false;
        quadsValid_ = allDrawn_ = unmarkedKnown_ = false;
        return particles_;
    }
    const std::vector<ParticleRecord>& records() const { return particles_; }
    // The particles for marking drawn or not: nothing else of them may change. Then
    // setAllDrawn tells whether every one is drawn.
    std::span<ParticleRecord> recordsToMark()
    {
        allDrawn_ = unmarkedKnown_ = false;
        return particles_;
    }
    void setAllDrawn(bool all) { allDrawn_ = all; }
    // Every record marked drawn (those not marked yet written), as marking each through
    // recordsToMark does; false when there are none.
    bool markAllDrawn();
    // Every record's quad (used) as the last motion step placed it, in the records' order,
    // while no record has changed since and every one is marked drawn; else empty. Given out
    // once: whoever draws them may change them (the batch clamps their colours).
    std::span<ParticleQuadElement> takePlacedQuads()
    {
        if (!quadsValid_ || !allDrawn_)
            return {};
        quadsValid_ = false;
        return std::span(quads_.data(), particles_.size());
    }
    const ParticleLayerData& data() const;

    // Tests: true steps and places every particle by the plain reads of each curve and
    // vector, and reads the emitter's curves for each birth, which the usual path matches
    // bit for bit.
    static void setGeneralPath(bool general);

private:
    struct SubStep;
    struct MotionStep;
    struct BirthCurves;
    // A record the fused motion walk found dead, and the sub-step (from 1) it died in; 0
    // once it is removed.
    struct Death {
        uint32_t index;
        uint32_t step;
    };
    void drawCycle();
    // `births`: what the update may still emit, lowered by what this step emits.
    void emitterSubStep(double dt, ParticleOwnerState& owner, int32_t& births);
    bool emit(int32_t n, ParticleOwnerState& owner, int32_t& births);
    double cumulative(double cycleTime) const;
    void birth(ParticleRecord& p, const Pose& emitterPose, const ParticleOwnerState& owner, double lifetime,
               const Vector3& origin, const BirthCurves& curves);
    void move(double dt, ParticleOwnerState& owner, bool shown);
    void moveOne(ParticleRecord& p, double dt, bool shown);
    void move(const MotionStep& s, const SubStep& k, ParticleOwnerState& owner, bool drawn);
    template <bool drawn, bool shown, bool follows>
    void move(const MotionStep& s, const SubStep& k, ParticleOwnerState& owner);
    bool moveFused(const MotionStep& s, double seconds, ParticleOwnerState& owner);
    // What the fused walk works out of each particle's quad, chosen once for the layer.
    enum class Look : uint8_t;
    // `motion`: the drag's power times 2, plus 1 when gravity pulls; -1 when each particle
    // chooses it.
    template <bool follows, Look look, int32_t motion>
    void moveFused(const MotionStep& s, const SubStep* steps, int32_t count, ParticleOwnerState& owner);
    void removeDeaths(ParticleOwnerState& owner);
    template <bool drawn, bool shown>
    static void moveOne(ParticleRecord& p, const MotionStep& s, const SubStep& k);
    static void accelerate(ParticleRecord& p, const MotionStep& s, const SubStep& k, float size);
    void applyKillBox(ParticleOwnerState& owner);
    void place(const ParticleOwnerState& owner);
    template <bool follows, bool stretch>
    void placeAll(const Pose& current);

    // The corners bounds() finds around the particles, kept from the last motion step's
    // placement while no particle has changed since.
    struct PlacedBounds {
        bool valid = false;
        Vector3 lo, hi;
    };

    // Set by setGeneralPath.
    static inline bool generalPath_ = false;

    const KzParticleData& effect_;
    int32_t layerIndex_;
    ParticleEmitterState emitter_;
    std::vector<ParticleRecord> particles_;
    // The ages by index while no motion, load or outside change moved them: room is made
    // without a scan for each particle that gives way.
    ParticleAgeOrder order_;
    PlacedBounds placed_;
    // The fused motion walk's deaths by index, kept for their room.
    std::vector<Death> deaths_;
    // The records the fused walk met not marked drawn, by index, while unmarkedKnown_: no
    // record changed since (their marks aside). A walk that meets more stops keeping them.
    static constexpr size_t kMaxUnmarked = 64;
    std::vector<uint32_t> unmarked_;
    bool unmarkedKnown_ = false;
    // The quads the fused motion walk wrote, valid while the records are as it left them
    // (their drawn marks aside); the array only grows.
    std::vector<ParticleQuadElement> quads_;
    bool quadsValid_ = false;
    bool allDrawn_ = false;
};

// The owner's world pose with its rotation rows multiplied by its scale per axis.
Pose emitterPose(const ParticleOwnerState& owner);
// c -= drag term · dt for drag modes 0..8 (k the coefficient, s the particle size).
float applyDrag(float c, int32_t mode, float k, float s, float dt);

} // namespace qm
