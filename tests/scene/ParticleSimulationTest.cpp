#include <gtest/gtest.h>

#include "SceneDataFixture.h"
#include "core/math/Random.h"
#include "core/math/ShortRandom.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// One layer emitting from the emitter point, particles living 10 s, without motion.
class ParticleSimulationTest : public test::SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        effect.mode = KzParticleData::Emitters;
        effect.maxParticles = 1000;
        effect.timeScale = 1.0f;
        ParticleLayerData& l = layer();
        l.emitter.name = "sparks";
        l.emitter.shape = 2;
        l.emitter.cycleDuration = 1.0f;
        l.emitter.loop = 1;
        l.emitter.lifetime[0].fill(10.0);
        l.emitter.lifetime[1].fill(10.0);
        l.emitter.size[0].fill(1.0);
        l.emitter.size[1].fill(1.0);
        l.motion.curves[ParticleMotionBlock::Size].fill(1.0);
    }
    ParticleLayerData& layer()
    {
        if (effect.layers.empty())
            effect.layers.resize(1);
        return effect.layers[0];
    }
    ParticleRecord particle(Vector3 position, float t = 0.0f, float lifeRate = 0.1f)
    {
        ParticleRecord p;
        p.position = p.worldCopy = position;
        p.t = t;
        p.lifeRate = lifeRate;
        p.sizeFactor = 1.0f;
        ++owner.liveCount;
        return p;
    }

    KzParticleData effect;
    ParticleOwnerState owner;
};

TEST_F(ParticleSimulationTest, LoopingCycleWrapsOnceAndRestartsAfterALongJump)
{
    ParticleSimulation sim(effect, 0);
    const struct {
        double rate;
        double cycleTime;
    } cases[] = {{51.0, 0.5}, {151.0, 0.0}};
    for (const auto& c : cases) {
        sim.emitter() = ParticleEmitterState{};
        sim.emitter().duration = 1.0;
        sim.emitter().cycleTime = 0.99;
        sim.emitter().rate = c.rate;
        sim.updateEmitter(0.01, owner);
        EXPECT_NEAR(sim.emitter().cycleTime, c.cycleTime, 1e-9) << c.rate;
        EXPECT_EQ(sim.emitter().rate, 0.0);
        EXPECT_TRUE(sim.emitter().active);
    }
}

TEST_F(ParticleSimulationTest, OnlyMoreThanOnePendingParticleIsEmitted)
{
    ParticleSimulation sim(effect, 0);
    for (double pending : {1.0, 1.5}) {
        sim.emitter() = ParticleEmitterState{};
        sim.emitter().pending = pending;
        sim.updateEmitter(0.001, owner);
        EXPECT_EQ(sim.particles().size(), pending == 1.0 ? 0u : 1u);
        EXPECT_DOUBLE_EQ(sim.emitter().pending, pending == 1.0 ? 1.0 : 0.5);
        EXPECT_EQ(owner.emitted, pending != 1.0);
    }
    EXPECT_EQ(owner.liveCount, 1);
}

TEST_F(ParticleSimulationTest, OneShotEmitterEmitsItsCurveOverOneCycleAndStops)
{
    layer().emitter.loop = 0;
    layer().emitter.cycleDuration = 2.0f;
    for (int i = 0; i < ParticleCurve::kSamples; ++i)
        layer().emitter.emission[0].samples[size_t(i)] = layer().emitter.emission[1].samples[size_t(i)] = i / 9.9;
    ParticleSimulation sim(effect, 0);
    sim.updateEmitter(3.0, owner);
    EXPECT_FALSE(sim.emitter().active);
    // 10 a second over 2 s: 20 owed, all but at most one emitted.
    EXPECT_NEAR(double(sim.particles().size()) + sim.emitter().pending, 20.0, 1e-6);
    EXPECT_GE(sim.particles().size(), 19u);
    EXPECT_EQ(owner.liveCount, int32_t(sim.particles().size()));
    const size_t emitted = sim.particles().size();
    sim.updateEmitter(3.0, owner);
    EXPECT_EQ(sim.particles().size(), emitted);
}

TEST_F(ParticleSimulationTest, DrawnDurationOfZeroOrBelowStillEnds)
{
    layer().emitter.cycleDuration = 1.0f;
    layer().emitter.cycleVariation = 5.0f;
    ParticleSimulation sim(effect, 0);
    for (int i = 0; i < 20; ++i) {
        sim.emitter().rate = 0.0;
        sim.updateEmitter(0.05, owner);
        EXPECT_GT(sim.emitter().duration, 0.0);
    }
}

// A loaded emitter keeps its duration and rate as saved: a duration of 0 or below must not
// make sub-steps that never end, and what it owes is capped before it is emitted.
TEST_F(ParticleSimulationTest, LoadedEmitterStatesStillEndTheirStepAndEmitAtMostTheCap)
{
    for (double duration : {0.0, -1.0, 1e-12}) {
        ParticleSimulation sim(effect, 0);
        ParticleOwnerState state;
        sim.emitter().duration = duration;
        sim.emitter().rate = 1.0;
        sim.emitter().pending = 1e300;
        sim.updateEmitter(0.05, state);
        EXPECT_LE(sim.particles().size(), size_t(ParticleSimulation::kMaxPending)) << duration;
        EXPECT_LE(sim.emitter().pending, ParticleSimulation::kMaxPending) << duration;
    }
}

// A frame however long, at the largest time scale, ends after a bounded number of steps.
TEST_F(ParticleSimulationTest, AHugeFrameAtTheLargestTimeScaleEnds)
{
    effect.timeScale = KzParticleData::kMaxTimeScale;
    effect.maxParticles = 10;
    layer().emitter.cycleDuration = 0.001f;
    ParticleSimulation sim(effect, 0);
    sim.particles().push_back(particle({0, 0, 0}, 0.0f, 0.0f));
    sim.updateEmitter(1e9, owner);
    sim.updateMotion(1e9, owner, true);
    EXPECT_FALSE(sim.particles().empty());
}

// Values the reader refuses, set past its checks (no limit, particles that never die, a
// million owed each sub-step) at the largest time scale: an update emits at most the birth
// bound and an object keeps at most the particle bound, with emission points too.
TEST_F(ParticleSimulationTest, AnUpdateEmitsAndAnObjectKeepsBoundedCounts)
{
    effect.maxParticles = 2000000000;
    effect.timeScale = KzParticleData::kMaxTimeScale;
    ParticleEmitterBlock& e = layer().emitter;
    for (int b = 0; b < 2; ++b) {
        e.lifetime[size_t(b)].fill(1e30);
        for (int i = 0; i < ParticleCurve::kSamples; ++i)
            e.emission[size_t(b)].samples[size_t(i)] = 1e30 * i / double(ParticleCurve::kSamples - 1);
    }
    ParticleSimulation sim(effect, 0);
    sim.updateEmitter(1.0 / 60.0, owner);
    EXPECT_GT(sim.records().size(), 0u);
    EXPECT_LE(sim.records().size(), size_t(ParticleSimulation::kMaxBirths));
    for (int frame = 0; frame < 3; ++frame)
        sim.updateEmitter(1.0 / 60.0, owner);
    EXPECT_EQ(sim.records().size(), size_t(KzParticleData::kMaxParticles));
    EXPECT_EQ(owner.liveCount, KzParticleData::kMaxParticles);

    ParticleOwnerState pointed;
    pointed.emissionPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (float density : {1e30f, 1.0f}) {
        pointed.pointDensity = density;
        ParticleSimulation points(effect, 0);
        points.updateEmitter(1.0 / 60.0, pointed);
        points.updateEmitter(1.0 / 60.0, pointed);
        EXPECT_EQ(points.records().size(), size_t(KzParticleData::kMaxParticles)) << density;
        pointed.liveCount = 0;
    }
}

TEST_F(ParticleSimulationTest, FullLayerMakesRoomByItsReplaceMethod)
{
    effect.maxParticles = 10;
    const struct {
        int32_t method;
        size_t live;
        double pending;
    } cases[] = {{0, 10, 3.0}, {1, 10, 0.0}, {2, 10, 0.0}, {7, 13, 0.0}};
    for (const auto& c : cases) {
        effect.replaceMethod = c.method;
        owner.liveCount = 0;
        ParticleSimulation sim(effect, 0);
        for (int i = 0; i < 10; ++i)
            sim.particles().push_back(particle({}, 0.05f * float(i)));
        EXPECT_TRUE(sim.emit(3, owner));
        EXPECT_EQ(sim.particles().size(), c.live) << c.method;
        EXPECT_EQ(owner.liveCount, int32_t(c.live)) << c.method;
        EXPECT_DOUBLE_EQ(sim.emitter().pending, c.pending) << c.method;
        if (c.method == 1) { // the three oldest gave way
            for (const ParticleRecord& p : sim.particles())
                EXPECT_LT(p.t, 0.35f);
        }
    }
    EXPECT_TRUE(logged("Invalid replace method in particle layer sparks"));
}

// Making room against a scan for the first oldest over the same particles: which ones give
// way and the order left behind, across emissions with nothing between (as the sub-steps of
// one update are) and with motion, a load, an outside change and a restart between them.
TEST_F(ParticleSimulationTest, FullLayerGivesWayAsAScanForTheOldestWould)
{
    effect.maxParticles = 8;
    effect.replaceMethod = 1;
    layer().emitter.lifetime[0].fill(5.0); // births told apart by their drawn life rates
    layer().emitter.lifetime[1].fill(10.0);
    const auto layerOf = [&](std::vector<float> ages, float firstId) {
        std::vector<ParticleRecord> out;
        for (size_t i = 0; i < ages.size(); ++i)
            out.push_back(particle({firstId + float(i), 0, 0}, ages[i], i == 3 ? 100.0f : 0.1f));
        return out;
    };
    ParticleSimulation sim(effect, 0);
    sim.particles() = layerOf({0.5f, 0.9f, 0.9f, 0.1f, 0.9f, 0.3f, 0.5f, 0.0f}, 1.0f);
    ParticleOwnerState other;
    ParticleSimulation stored(effect, 0);
    stored.particles() = layerOf({0.7f, 0.2f, 0.7f, 0.7f, 0.4f, 0.2f, 0.7f, 0.1f}, 100.0f);
    owner.liveCount -= 8;

    enum Op { Emit, Move, Load, Edit, Restart };
    const struct {
        Op op;
        int32_t n;
    } steps[] = {{Emit, 3}, {Emit, 2}, {Move, 0}, {Emit, 4},    {Emit, 5},  {Emit, 8},
                 {Load, 0}, {Emit, 3}, {Emit, 1}, {Edit, 5},    {Emit, 2},  {Edit, 0},
                 {Emit, 1}, {Move, 0}, {Emit, 2}, {Restart, 0}, {Emit, 12}, {Emit, 3}};
    std::vector<ParticleRecord> expected = sim.records();
    for (size_t s = 0; s < std::size(steps); ++s) {
        const int32_t n = steps[s].n;
        switch (steps[s].op) {
        case Emit: {
            const int64_t over = int64_t(owner.liveCount) + n - effect.maxParticles;
            for (int64_t k = 0; k < over && !expected.empty(); ++k) {
                const auto oldest = std::max_element(expected.begin(), expected.end(),
                    [](const ParticleRecord& a, const ParticleRecord& b) { return a.t < b.t; });
                *oldest = expected.back();
                expected.pop_back();
            }
            ASSERT_TRUE(sim.emit(n, owner)) << s;
            break;
        }
        case Move: sim.updateMotion(ParticleSimulation::kMotionStep, owner, true); break;
        case Load: {
            MemoryStream stream(true);
            ASSERT_GT(stored.saveState(stream), 0);
            stream.setPosition(0);
            ASSERT_GT(sim.loadState(stream, owner), 0);
            break;
        }
        case Edit: sim.particles()[size_t(n)].t = 2.0f; break;
        case Restart: sim.restart(owner, true); break;
        }
        const std::vector<ParticleRecord>& live = sim.records();
        ASSERT_EQ(owner.liveCount, int32_t(live.size())) << s;
        if (steps[s].op == Emit) {
            ASSERT_GE(live.size(), expected.size()) << s;
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(live[i].position.x, expected[i].position.x) << "step " << s << ", index " << i;
                EXPECT_EQ(live[i].t, expected[i].t) << "step " << s << ", index " << i;
                EXPECT_EQ(live[i].lifeRate, expected[i].lifeRate) << "step " << s << ", index " << i;
            }
            for (size_t i = expected.size(); i < live.size(); ++i)
                EXPECT_EQ(live[i].t, 0.0f) << "step " << s << ", birth " << i;
        }
        expected = live;
    }
}

TEST_F(ParticleSimulationTest, PendingIsCappedAndZeroLifetimeEndsTheEmission)
{
    effect.maxParticles = 0;
    ParticleSimulation sim(effect, 0);
    sim.emitter().pending = 999.0;
    sim.emit(5, owner);
    EXPECT_EQ(sim.emitter().pending, ParticleSimulation::kMaxPending);

    effect.maxParticles = 100;
    layer().emitter.lifetime[0].fill(0.0);
    layer().emitter.lifetime[1].fill(0.0);
    EXPECT_FALSE(sim.emit(2, owner));
    EXPECT_TRUE(sim.particles().empty());
    EXPECT_EQ(owner.liveCount, 0);
}

TEST_F(ParticleSimulationTest, ParticlePassingTheEndDiesAndTheMovedInOneIsUpdatedInTheSamePass)
{
    ParticleSimulation sim(effect, 0);
    sim.particles().push_back(particle({}, 0.99f, 1.0f));
    sim.particles().push_back(particle({1, 0, 0}, 0.0f, 1.0f));
    sim.updateMotion(ParticleSimulation::kMotionStep, owner, true);
    ASSERT_EQ(sim.particles().size(), 1u);
    EXPECT_EQ(owner.liveCount, 1);
    EXPECT_NEAR(sim.particles()[0].t, 1.0 / 85.0, 1e-6);
    EXPECT_EQ(sim.particles()[0].worldPosition.x, 1.0f);
}

// Deaths in different sub-steps of one update: each sub-step's walk moves the last record into
// a hole and meets it there, so the records end in the order those walks leave, which the
// usual path (one walk for all the sub-steps) must repeat. Records are told apart by x.
TEST_F(ParticleSimulationTest, DeathsInEachSubStepLeaveTheOrderOfOneWalkASubStep)
{
    // 4.5 steps of motion: five sub-steps, the last a half one.
    const double seconds = 4.5 * ParticleSimulation::kMotionStep;
    const auto order = [&](const std::vector<int32_t>& deathSteps, bool general) {
        ParticleSimulation::setGeneralPath(general);
        ParticleSimulation sim(effect, 0);
        owner.liveCount = 0;
        for (size_t i = 0; i < deathSteps.size(); ++i) {
            // From t = 0.5, a rate that passes 1 in sub-step k (0: never).
            const int32_t k = deathSteps[i];
            const double steps = k == 5 ? 4.25 : k - 0.5;
            const float rate = k == 0 ? 0.0f : float(0.5 / (steps * ParticleSimulation::kMotionStep));
            sim.particles().push_back(particle({float(i), 0, 0}, 0.5f, rate));
        }
        sim.updateMotion(seconds, owner, true);
        std::vector<int32_t> xs;
        for (const ParticleRecord& p : sim.records())
            xs.push_back(int32_t(p.position.x));
        EXPECT_EQ(owner.liveCount, int32_t(xs.size()));
        ParticleSimulation::setGeneralPath(false);
        return xs;
    };
    // The second dies first and the last record takes its place; the first dies next and the
    // third, the last by then, takes its.
    EXPECT_EQ(order({2, 1, 0, 0}, true), (std::vector<int32_t>{2, 3}));
    const std::vector<std::vector<int32_t>> cases = {
        {2, 1, 0, 0},
        {1, 1, 1, 1},
        {0, 2, 0, 1, 1},  // a record dying later moved into an earlier hole
        {5, 3, 0, 2, 1, 0, 4, 1, 2, 5, 3, 0, 1},
        {0, 0, 3, 2, 1},  // dead records at the end popped in turn
        {2, 0, 1, 0, 2, 1, 0, 2, 1},
    };
    for (size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(order(cases[n], false), order(cases[n], true)) << "case " << n;
}

// Marking every record drawn after a walk of a few sub-steps, which keeps the records it met
// unmarked and moves them with those its deaths move: each record not marked is marked and
// the others keep their marks, as a pass over all the records does; also with more unmarked
// records than the walk keeps and with a record changed after it. Records are told apart by x.
TEST_F(ParticleSimulationTest, MarkingAllDrawnAfterAWalkReachesEveryUnmarkedRecord)
{
    const double seconds = 4.5 * ParticleSimulation::kMotionStep;  // five sub-steps
    for (int32_t unmarkedEvery : {40, 2})
        for (bool changed : {false, true}) {
            ParticleSimulation sim(effect, 0);
            owner.liveCount = 0;
            std::vector<uint8_t> marks;
            for (int32_t i = 0; i < 200; ++i) {
                // Every seventh dies, in sub-steps 1 to 5 in turn.
                const int32_t k = i % 7 == 0 ? (i / 7) % 5 + 1 : 0;
                const double steps = k == 5 ? 4.25 : k - 0.5;
                const float rate = k == 0 ? 0.0f : float(0.5 / (steps * ParticleSimulation::kMotionStep));
                ParticleRecord p = particle({float(i), 0, 0}, 0.5f, rate);
                // Unmarked: the last few (as the newborn are) and every so many.
                p.drawn = i % unmarkedEvery == 0 || i >= 194 ? 0 : i % 3 == 0 ? 2 : 1;
                marks.push_back(p.drawn);
                sim.particles().push_back(p);
            }
            sim.updateMotion(seconds, owner, true);
            ASSERT_LT(sim.records().size(), marks.size());
            if (changed)
                sim.particles()[1].drawn = marks[size_t(sim.records()[1].position.x)] = 0;
            EXPECT_TRUE(sim.markAllDrawn());
            for (const ParticleRecord& p : sim.records()) {
                const uint8_t before = marks[size_t(p.position.x)];
                EXPECT_EQ(p.drawn, before == 0 ? 1 : before) << unmarkedEvery << changed << " x " << p.position.x;
            }
        }
    ParticleSimulation empty(effect, 0);
    EXPECT_FALSE(empty.markAllDrawn());
}

// The usual motion step and placement against the general ones over the same births: every
// particle's whole state (all a quad is made of among it) after every frame, bit for bit,
// across curves held constant (0.9 among them, which double interpolation does not keep) or
// not, the frame and drag modes with gravity and without, rotation of zero and not, speed
// stretch, flat quads, world space, a turned and scaled owner and frames not shown; and the box
// around the particles.
TEST_F(ParticleSimulationTest, FastPathsLeaveTheStateOfTheGeneralPath)
{
    const auto ramp = [](ParticleCurve& c, double from, double to) {
        for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
            c.samples[size_t(i)] = from + (to - from) * i / double(ParticleCurve::kSamples - 1);
    };
    const struct {
        int32_t frameMode, dragMode, quadKind;
        bool rotating, constantSize, stretch, worldSpace;
        float angle;
        double shortest, longest, emitted;  // lifetime bounds; births a cycle
        bool gravity = true, constantColour = false;
    } cases[] = {
        {0, 1, 0, false, true, false, false, 0.0f, 0.9, 1.2, 60.0}, // the usual effect: only alpha changes with age
        {1, 4, 5, true, false, true, true, 0.0f, 0.9, 1.2, 60.0},
        {2, 8, 0, false, true, false, true, 0.5f, 0.9, 1.2, 60.0},  // a fixed angle
        {0, 9, 5, false, false, false, false, -0.0f, 0.9, 1.2, 60.0, false},
        {1, 0, 0, true, true, true, false, 0.3f, 0.9, 1.2, 60.0},
        // Short lives: deaths in every sub-step of an update.
        {0, 1, 0, true, false, false, false, 0.2f, 0.03, 0.04, 1500.0},
        {1, 2, 0, false, true, false, true, 0.0f, 0.04, 0.06, 1200.0},
        // Each drag power without gravity, and gravity without drag; every curve constant.
        {2, 9, 5, false, true, false, false, 0.0f, 0.9, 1.2, 60.0, true, true},
        {0, 2, 0, false, true, false, false, 0.7f, 0.9, 1.2, 60.0, false},
        {1, 5, 0, false, false, false, true, 0.0f, 0.9, 1.2, 60.0, false},
        {0, 6, 5, true, true, true, false, 0.1f, 0.9, 1.2, 60.0, false},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        effect.maxParticles = 60;
        effect.replaceMethod = 1;
        effect.worldSpace = c.worldSpace ? 1 : 0;
        // Every other case has a kill box that particles leave.
        effect.killBoxMode = n % 2 == 1 ? 1 : 0;
        effect.killBoxMin = {-3.0f, -3.0f, -3.0f};
        effect.killBoxMax = {3.0f, 3.0f, 3.0f};
        ParticleLayerData& l = layer();
        ParticleEmitterBlock& d = l.emitter;
        d.shape = n % 2 == 0 ? ParticleEmitterBlock::Box : ParticleEmitterBlock::Sphere;
        d.boxMin = {-1, 0, -1};
        d.boxMax = {1, 0.5f, 1};
        d.innerRadius = 0.5f;
        d.outerRadius = 2.0f;
        d.jitter = {0.5f, 0.5f, 0.5f};
        ramp(d.velocity[1], 1.0, 3.0);
        d.randomSpeed[0].fill(n % 2 == 0 ? 0.0 : 0.5);
        d.randomSpeed[1].fill(n % 2 == 0 ? 0.0 : 1.5);
        d.lifetime[0].fill(c.shortest);
        d.lifetime[1].fill(c.longest);
        ramp(d.emission[0], 0.0, c.emitted);
        d.emission[1] = d.emission[0];
        d.size[0].fill(0.2);
        d.size[1].fill(0.3);
        d.rotation[0].fill(c.rotating ? -1.0 : 0.0);
        d.rotation[1].fill(c.rotating ? 2.0 : 0.0);
        ParticleMotionBlock& m = l.motion;
        m.gravity = c.gravity ? 1.0f : 0.0f;
        m.drag = 0.1f;
        m.dragMode = c.dragMode;
        m.frameMode = c.frameMode;
        m.animationSpeedMin = 2.0f;
        m.animationSpeedMax = 5.0f;
        m.randomStartFrame = m.randomAnimationDirection = 1;
        m.angleMin = m.angleMax = c.angle;
        m.randomRotationDirection = m.randomHorizontalFlip = m.randomVerticalFlip = 1;
        m.speedStretch = c.stretch ? 1 : 0;
        if (c.constantSize)
            m.curves[ParticleMotionBlock::Size].fill(1.0);
        else
            ramp(m.curves[ParticleMotionBlock::Size], 1.0, 0.25);
        m.curves[ParticleMotionBlock::Red].fill(0.9);
        m.curves[ParticleMotionBlock::Green].fill(2.0 / 3.0);
        ramp(m.curves[ParticleMotionBlock::Blue], 0.0, c.constantColour ? 0.0 : 1.0);
        ramp(m.curves[ParticleMotionBlock::Alpha], c.constantColour ? 0.5 : 1.0, c.constantColour ? 0.5 : 0.0);
        if (c.rotating)
            ramp(m.curves[ParticleMotionBlock::Rotation], 0.0, 6.0);
        else
            m.curves[ParticleMotionBlock::Rotation].fill(0.0);
        ramp(m.curves[ParticleMotionBlock::SpeedStretch], 0.5, 2.0);
        l.layout.quadKind = c.quadKind;
        l.layout.frameCount = 4;
        l.layout.frameHeight = 0.25f;
        l.layout.columnCount = 2;
        l.layout.columnWidth = 0.5f;

        std::vector<uint8_t> states[2];
        for (int general = 0; general < 2; ++general) {
            ParticleSimulation::setGeneralPath(general == 1);
            seedRandom(4357);
            seedShortRandom(1);
            ParticleOwnerState state;
            state.worldPose.translation = {1, 2, 3};
            state.worldPose.rotation.row[0] = {0, 0, -1};
            state.worldPose.rotation.row[2] = {1, 0, 0};
            state.scale = {1.5f, 1.0f, 0.5f};
            ParticleSimulation sim(effect, 0);
            size_t most = 0;
            for (int frame = 0; frame < 90; ++frame) {
                // One, two or five motion sub-steps.
                const double seconds = frame % 3 == 0 ? 0.005 : frame % 3 == 1 ? 1.0 / 60.0 : 0.05;
                sim.updateEmitter(seconds, state);
                sim.updateMotion(seconds, state, frame % 7 != 3);
                MemoryStream stream(true);
                ASSERT_GT(sim.saveState(stream), 0);
                // The box around the particles, which the usual path keeps from its placement.
                Vector3 box[2];
                sim.bounds(state, box[0], box[1]);
                stream.write(box, int32_t(sizeof box));
                states[general].insert(states[general].end(), stream.data(), stream.data() + stream.size());
                most = std::max(most, sim.records().size());
            }
            EXPECT_GT(most, 20u) << n;
        }
        ParticleSimulation::setGeneralPath(false);
        EXPECT_TRUE(states[0] == states[1]) << "case " << n;
    }
}

TEST(ParticleDragTest, EachModeSlowsByItsPowerOfTheVelocity)
{
    const struct {
        int32_t mode;
        float c;
        float expected;
    } cases[] = {
        {0, 2.0f, 1.8f}, {1, 2.0f, 1.6f}, {2, 2.0f, 1.2f}, {3, -2.0f, -2.4f}, {4, 2.0f, 1.2f},
        {6, -2.0f, -1.2f}, {8, 1.0f, 0.6f}, {9, 2.0f, 2.0f}, {-1, 2.0f, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(applyDrag(c.c, c.mode, 1.0f, 2.0f, 0.1f), c.expected, 1e-5f) << c.mode;
}

TEST_F(ParticleSimulationTest, GravityMovesAndParticlesFollowTheEmitter)
{
    layer().motion.gravity = 10.0f;
    owner.worldPose.translation = {5, 0, 0};
    ParticleSimulation sim(effect, 0);
    sim.particles().push_back(particle({}, 0.0f, 0.01f));
    sim.particles()[0].gravityDirection = {0, -1, 0};
    sim.updateMotion(ParticleSimulation::kMotionStep, owner, true);
    const ParticleRecord& p = sim.particles()[0];
    EXPECT_NEAR(p.velocity.y, -10.0f / 85.0f, 1e-5f);
    EXPECT_EQ(p.worldPosition.x, 5.0f);
    EXPECT_LT(p.worldPosition.y, 0.0f);
    EXPECT_EQ(p.worldCopy, p.worldPosition);
}

TEST_F(ParticleSimulationTest, KillBoxRemovesParticlesNotStrictlyInsideTheScaledBox)
{
    effect.killBoxMode = 1;
    effect.killBoxMin = {-1, -1, -1};
    effect.killBoxMax = {1, 1, 1};
    owner.scale = {2, 2, 2};
    ParticleSimulation sim(effect, 0);
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{1.5f, 0, 0}, Vector3{0, 2, 0}, Vector3{0, 0, -3}})
        sim.particles().push_back(particle(at));
    sim.updateMotion(0.001, owner, true);
    EXPECT_EQ(sim.particles().size(), 2u);
    EXPECT_EQ(owner.liveCount, 2);
}

TEST_F(ParticleSimulationTest, BoundsAroundParticlesOrAroundTheOwner)
{
    ParticleSimulation sim(effect, 0);
    owner.worldPose.translation = {1, 2, 3};
    Vector3 centre, half;
    sim.bounds(owner, centre, half);
    EXPECT_EQ(centre, (Vector3{1, 2, 3}));
    EXPECT_EQ(half, (Vector3{0.3f, 0.3f, 0.3f}));

    ParticleRecord& p = sim.particles().emplace_back();
    p.width = p.height = 0.05f;
    sim.bounds(owner, centre, half);
    EXPECT_EQ(half, (Vector3{0.5f, 0.5f, 0.5f}));
    sim.particles().push_back(particle({4, 0, 0}));
    sim.bounds(owner, centre, half);
    EXPECT_NEAR(half.x, 2.05f, 1e-5f);
    EXPECT_NEAR(centre.x, 1.95f, 1e-5f);
}

} // namespace
} // namespace qm
