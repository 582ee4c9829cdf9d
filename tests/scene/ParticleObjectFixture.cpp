/*
 * Builds the effects and the scene that particle object tests run on, and drives particles frame
 * by frame. SetUp varies one base effect, packs the results and only then makes the scene, whose
 * members are already set to create real Particle objects. TearDown destroys the scene before
 * releasing the effects its particles refer to.
 */
#include "ParticleObjectFixture.h"

namespace qm::test {

namespace {

// Samples running evenly from `from` to `to`.
void ramp(ParticleCurve& curve, double from, double to)
{
    // Dividing by kSamples - 1 puts the last sample on `to`; dividing by kSamples would stop one
    // step short.
    for (int k = 0; k < ParticleCurve::kSamples; ++k)
        curve.samples[size_t(k)] = from + (to - from) * k / double(ParticleCurve::kSamples - 1);
}

} // namespace

void ParticleObjectFixture::SetUp()
{
    SceneFixture::SetUp();
    sceneContext.members = &realParticles;
    KzParticleData fire, thin, empty;
    fireEffect(fire);
    fireEffect(thin);
    // One above the test host's default detail of 2, so a visibility update disables the object.
    // The data keeps the name "fire"; "thin" is only its name in the package.
    thin.minimumDetail = 3;
    fireEffect(empty);
    empty.layers.clear();
    KzParticleData sparks;
    fireEffect(sparks);
    sparks.name = "sparks";
    sparks.maxParticles = 60;
    sparks.replaceMethod = 1;
    ParticleLayerData& l = sparks.layers[0];
    // 1500 particles per one-second cycle, each living 0.03 to 0.06 s, would keep about 45 to 90
    // alive, which brings the cap of 60 into play.
    ramp(l.emitter.emission[0], 0.0, 1500.0);
    l.emitter.emission[1] = l.emitter.emission[0];
    l.emitter.lifetime[0].fill(0.03);
    l.emitter.lifetime[1].fill(0.06);
    l.emitter.velocity[1].fill(2.0);
    l.motion.gravity = 1.0f;
    l.motion.drag = 0.1f;
    // Above 1, so the host's clamping really changes the quads it is handed.
    l.motion.curves[ParticleMotionBlock::Red].fill(1.5);
    ramp(l.motion.curves[ParticleMotionBlock::Alpha], 1.0, 0.0);
    ASSERT_TRUE(buildPackage({file(".effect", "fire", effectBytes(fire)), file(".effect", "thin", effectBytes(thin)),
                              file(".effect", "empty", effectBytes(empty)),
                              file(".effect", "sparks", effectBytes(sparks))}));
    scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
}

void ParticleObjectFixture::TearDown()
{
    destroy(scene);
    effects.release();
    SceneFixture::TearDown();
}

void ParticleObjectFixture::fireEffect(KzParticleData& effect)
{
    effect.name = "fire";
    effect.sound = "crackle";
    effect.mode = KzParticleData::Emitters;
    effect.maxParticles = 1000;
    effect.timeScale = 1.0f;
    effect.scale = 1.0f;
    effect.layers.resize(1);
    ParticleLayerData& l = effect.layers[0];
    l.emitter.name = "flames";
    l.emitter.shape = 2;
    l.emitter.cycleDuration = 1.0f;
    l.emitter.loop = 1;
    // The curve is a running total over the cycle: climbing from 0 to 10 in one second gives ten
    // particles a second.
    ramp(l.emitter.emission[0], 0.0, 10.0);
    l.emitter.emission[1] = l.emitter.emission[0];
    l.emitter.lifetime[0].fill(10.0);
    l.emitter.lifetime[1].fill(10.0);
    l.emitter.size[0].fill(1.0);
    l.emitter.size[1].fill(1.0);
    l.motion.curves[ParticleMotionBlock::Size].fill(0.5);
    l.motion.curves[ParticleMotionBlock::Alpha].fill(1.0);
}

std::vector<uint8_t> ParticleObjectFixture::effectBytes(const KzParticleData& effect)
{
    MemoryStream stream;
    EXPECT_GT(effect.write(stream), 0);
    return {stream.data(), stream.data() + stream.size()};
}

Particle* ParticleObjectFixture::create(const char* name, const char* effect, Pose pose)
{
    // The cast holds because realParticles, set as the scene's members, creates Particle objects.
    return static_cast<Particle*>(scene->createParticle(name, effect, {1.0f, 1.0f, 1.0f}, pose));
}

void ParticleObjectFixture::step(Particle& particle, double seconds)
{
    FrameTimeStep frame;
    // A negative length would make the host use its own fixed step instead.
    host.captureTime(frame, seconds);
    particle.subStepUpdate(frame, 0);
    particle.subStepLateUpdate(frame, 0);
    particle.frameUpdate(frame, 0);
}

} // namespace qm::test
