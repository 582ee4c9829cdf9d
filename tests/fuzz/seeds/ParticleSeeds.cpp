// Seeds of the particle harnesses: an effect without layers and one with two emitting
// layers, one of them textured; the saved state of a layer that emitted a few particles;
// the save records of a particle object with live particles and of a sprite.
#include "SceneObjectWorld.h"
#include "Seeds.h"
#include "objects/ObjectRepository.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

namespace qm::fuzz {

namespace {

// Builds effects in code, runs them until particles are alive and saves the results. The fire
// effect serves twice: it is written as an effect, then its first layer drives a
// ParticleSimulation whose state is saved. The object and sprite records come from a separate
// SceneObjectWorld, for which a repository is current only while that part runs.
ParticleLayerData layer(const char* name, float cycle)
{
    ParticleLayerData l;
    l.emitter.name = name;
    l.emitter.cycleDuration = cycle;
    l.emitter.loop = 1;
    l.emitter.lifetime[0].fill(1.0);
    l.emitter.lifetime[1].fill(2.0);
    // Emission climbs in a straight line from 0 by about 0.1 a sample, so sample 10 would be about
    // 1.01. The divisor is a double, so the integer index is not truncated.
    for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
        l.emitter.emission[0].samples[size_t(i)] = i / 9.9;
    // Copied after the loop has filled the first curve. The two emission curves are equal, while
    // the two lifetime curves above differ.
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

void writeSceneObjects(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        SceneObjectWorld world;
        std::unique_ptr<Particle> torch = world.particle("torch");
        Pose pose;
        pose.translation = {1.0f, 2.0f, 3.0f};
        if (!torch || !torch->initialize(pose, false))
            seeds.fail("particle object: cannot create");
        FrameTimeStep step;
        world.particleHost.captureTime(step, 0.1);
        // The check above does not return, so the loop and the save below test torch again before
        // using it. One captured step serves all five rounds.
        for (int i = 0; torch && i < 5; ++i)
            for (auto& layer : torch->layers())
                layer->update(step);
        MemoryStream object(true);
        // The tests run from left to right, so writeState is reached only with live particles. A
        // record without them would miss the part this seed is meant to hold.
        if (!torch || torch->ownerState().liveCount == 0 || torch->writeState(object) <= 0)
            seeds.fail("particle object: no live particles to save");
        seeds.put("particle_object", "torch", bytesOf(object));

        std::unique_ptr<Sprite> hall = world.sprite("hall");
        if (!hall || !hall->initialize(Pose{}))
            seeds.fail("sprite: cannot create");
        MemoryStream sprite(true);
        if (hall) {
            // Both lists are filled before writeState, so the record has two entries in one and
            // one in the other.
            hall->objectHideList() = {7, 9};
            hall->particleHideList() = {3};
        }
        if (!hall || hall->writeState(sprite) <= 0)
            seeds.fail("sprite: cannot save");
        seeds.put("sprite_state", "hall", bytesOf(sprite));
    }
    ObjectRepository::setCurrent(nullptr);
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
    // Index 1 is the smoke layer pushed just above; flame keeps its default material.
    fire.layers[1].material.handles[MaterialDesc::Diffuse].init("smoke", TextureHandle::kFlat, 0, 0, 0);
    put(seeds, "fire", fire);

    ParticleOwnerState owner;
    ParticleSimulation flame(fire, 0);
    // Emission goes first, because a new simulation has no particles to move. The lifetimes set in
    // layer are 1.0 and 2.0, well above the 0.1 passed to updateMotion, so particles are still
    // there to save.
    flame.updateEmitter(0.5, owner);
    flame.updateMotion(0.1, owner, true);
    MemoryStream state(true);
    if (flame.saveState(state) < 0 || flame.particles().empty())
        seeds.fail("particle layer state");
    seeds.put("particle_state", "flame", bytesOf(state));
    writeSceneObjects(seeds);
}

} // namespace qm::fuzz
