// Seeds of the particle harnesses: an effect without layers and one with two emitting
// layers, one of them textured; the saved state of a layer that emitted a few particles.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

namespace qm::fuzz {

namespace {

ParticleLayerData layer(const char* name, float cycle)
{
    ParticleLayerData l;
    l.emitter.name = name;
    l.emitter.cycleDuration = cycle;
    l.emitter.loop = 1;
    l.emitter.lifetime[0].fill(1.0);
    l.emitter.lifetime[1].fill(2.0);
    for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
        l.emitter.emission[0].samples[size_t(i)] = i / 9.9;
    l.emitter.emission[1] = l.emitter.emission[0];
    l.motion.curves[ParticleMotionBlock::Alpha].fill(1.0);
    l.layout.frameCount = 4;
    l.layout.frameHeight = 0.25f;
    return l;
}

void put(Seeds& seeds, const char* name, const KzParticleData& effect)
{
    MemoryStream out(true);
    if (effect.write(out) < 0)
        seeds.fail(std::string("particle effect ") + name);
    seeds.put("particle_effect", name, bytesOf(out));
}

} // namespace

void writeParticleSeeds(Seeds& seeds)
{
    KzParticleData empty;
    empty.name = "empty";
    empty.mode = KzParticleData::Emitters;
    put(seeds, "empty", empty);

    KzParticleData fire;
    fire.name = "fire";
    fire.sound = "crackle";
    fire.mode = KzParticleData::Emitters;
    fire.maxParticles = 100;
    fire.timeScale = 1.0f;
    fire.scale = 1.0f;
    fire.layers.push_back(layer("flame", 1.0f));
    fire.layers.push_back(layer("smoke", 2.5f));
    fire.layers[1].material.handles[MaterialDesc::Diffuse].init("smoke", TextureHandle::kFlat, 0, 0, 0);
    put(seeds, "fire", fire);

    ParticleOwnerState owner;
    ParticleSimulation flame(fire, 0);
    flame.updateEmitter(0.5, owner);
    flame.updateMotion(0.1, owner, true);
    MemoryStream state(true);
    if (flame.saveState(state) < 0 || flame.particles().empty())
        seeds.fail("particle layer state");
    seeds.put("particle_state", "flame", bytesOf(state));
}

} // namespace qm::fuzz
