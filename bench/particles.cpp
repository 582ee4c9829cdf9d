// Particle layers of a frame: 10,000 live particles in 20 emitting layers of one effect,
// emitted and moved at 85 motion steps a second. The counters give the cost per particle
// and the frame's share of a 16.7 ms frame; a step that grows an array once the layers
// are full is reported as an error.
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kLayers = 20;
constexpr int32_t kParticlesPerLayer = 500;
constexpr double kFrameSeconds = 0.0167;

// Each layer emits its share every second from a box, living one second, with drag,
// gravity, a colour ramp and four animation frames.
std::unique_ptr<KzParticleData> effect()
{
    auto e = std::make_unique<KzParticleData>();
    e->mode = KzParticleData::Emitters;
    e->maxParticles = kLayers * kParticlesPerLayer;
    e->replaceMethod = 1;
    e->timeScale = 1.0f;
    e->scale = 1.0f;
    e->layers.resize(kLayers);
    for (ParticleLayerData& l : e->layers) {
        ParticleEmitterBlock& d = l.emitter;
        d.boxMin = {-1, 0, -1};
        d.boxMax = {1, 0.5f, 1};
        d.cycleDuration = 1.0f;
        d.loop = 1;
        d.velocity[1].fill(2.0);
        d.jitter = {0.5f, 0.5f, 0.5f};
        d.lifetime[0].fill(0.9);
        d.lifetime[1].fill(1.0);
        for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
            d.emission[0].samples[size_t(i)] = kParticlesPerLayer * i / 99.0;
        d.emission[1] = d.emission[0];
        d.size[0].fill(0.2);
        d.size[1].fill(0.3);
        ParticleMotionBlock& m = l.motion;
        m.gravity = 1.0f;
        m.drag = 0.1f;
        m.dragMode = 1;
        for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
            m.curves[ParticleMotionBlock::Alpha].samples[size_t(i)] = 1.0 - i / 99.0;
        m.curves[ParticleMotionBlock::Size].fill(1.0);
        l.layout.frameCount = 4;
        l.layout.frameHeight = 0.25f;
    }
    return e;
}

void stepFrame(std::vector<ParticleSimulation>& layers, ParticleOwnerState& owner)
{
    for (ParticleSimulation& layer : layers) {
        layer.updateEmitter(kFrameSeconds, owner);
        layer.updateMotion(kFrameSeconds, owner, true);
    }
}

void particleFrame(benchmark::State& state)
{
    const auto data = effect();
    ParticleOwnerState owner;
    std::vector<ParticleSimulation> layers;
    for (int32_t i = 0; i < kLayers; ++i)
        layers.emplace_back(*data, i);
    // Two seconds to fill the layers and grow their arrays.
    for (int32_t f = 0; f < 120; ++f)
        stepFrame(layers, owner);
    // Room for what a frame may add past the steady count, so growth would mean a fault.
    for (ParticleSimulation& layer : layers)
        layer.particles().reserve(size_t(kParticlesPerLayer) * 2);
    std::vector<const ParticleRecord*> arrays;
    for (ParticleSimulation& layer : layers)
        arrays.push_back(layer.particles().data());

    double seconds = 0.0, particles = 0.0, frames = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stepFrame(layers, owner);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        particles += owner.liveCount;
        frames += 1.0;
    }
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].particles().data() != arrays[i])
            state.SkipWithError("a step grew a particle array");
    state.counters["live"] = double(owner.liveCount);
    state.counters["ns_per_particle"] = seconds * 1e9 / particles;
    state.counters["frame_share"] = seconds / frames / kFrameSeconds;
}

} // namespace

BENCHMARK(particleFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
