// Particles of a frame: 20 standalone particle objects of one emitter each, 10,000 live
// particles in all, stepped by the objects' updates and drawn into the dynamic batch on the
// recording backend; beside them a bare loop that integrates as many particles and writes
// the same quads (two triangles each, the batch's vertex layout) into one dynamic buffer.
// Checks: every timed frame of both sides draws two triangles per particle it holds, and the
// engine's part of a frame (everything but the recording backend's calls) allocates nothing.
// Both sides lock a dynamic buffer of the recording backend with discard and so pay its fill
// of the whole buffer: the bare loop once a frame, the batch at each frame's first quads (the
// frame ends the batch's as the program's does) and each time its buffer runs full.
// The time inside the backend's calls is printed for each side, and the sides without it.
// Goal: the engine at most 1.5 times the bare loop. Apart: an object on an effect of time
// scale 1e30 (which the loader refuses), timed a frame; goal: within a 60 Hz frame.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectRepository.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/recording/Transcript.h"
#include "render/DynamicBatch.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderList.h"
#include "render/shader/ShaderSet.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleDataManager.h"
#include "scene/particle/ParticleHost.h"

#include "AllocationCounter.h"
#include "BenchReport.h"
#include "BenchSession.h"
#include "CountingDevice.h"
#include "RecordingGraphics.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kEmitters = 20;
constexpr int32_t kPerEmitter = 500;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kFramesPerRun = 10;

// One layer emitting its 500 particles a second from a box, living one second, with drag,
// gravity, an alpha ramp and four animation frames.
std::vector<uint8_t> effectBytes(float timeScale)
{
    KzParticleData e;
    e.name = "sparks";
    e.mode = KzParticleData::Emitters;
    e.maxParticles = kPerEmitter * 2;
    e.replaceMethod = 1;
    e.timeScale = timeScale;
    e.scale = 1.0f;
    e.layers.resize(1);
    ParticleLayerData& l = e.layers[0];
    ParticleEmitterBlock& d = l.emitter;
    d.name = "sparks";
    d.boxMin = {-1, 0, -1};
    d.boxMax = {1, 0.5f, 1};
    d.cycleDuration = 1.0f;
    d.loop = 1;
    d.velocity[1].fill(2.0);
    d.jitter = {0.5f, 0.5f, 0.5f};
    d.lifetime[0].fill(0.9);
    d.lifetime[1].fill(1.0);
    for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
        d.emission[0].samples[size_t(i)] = kPerEmitter * i / double(ParticleCurve::kSamples - 1);
    d.emission[1] = d.emission[0];
    d.size[0].fill(0.2);
    d.size[1].fill(0.3);
    ParticleMotionBlock& m = l.motion;
    m.gravity = 1.0f;
    m.drag = 0.1f;
    m.dragMode = 1;
    for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
        m.curves[ParticleMotionBlock::Alpha].samples[size_t(i)] = 1.0 - i / double(ParticleCurve::kSamples - 1);
    m.curves[ParticleMotionBlock::Size].fill(1.0);
    l.layout.frameCount = 4;
    l.layout.frameHeight = 0.25f;
    MemoryStream out(true);
    e.write(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

std::unique_ptr<gfx::DeviceFactory> counting(std::unique_ptr<gfx::DeviceFactory> factory)
{
    return std::make_unique<gfx::CountingFactory>(std::move(factory));
}

// The recording backend with its device's calls counted apart, and a batch for the quads.
struct Graphics : bench::RecordingGraphics {
    Graphics() : RecordingGraphics(gfx::AdapterDescription::shaderModel2Card(), 2, counting)
    {
        ok = ok && core->environment().batch().create(DynamicBatch::kCapacity);
    }
    gfx::Device& d() { return device(); }
    int64_t trianglesDrawn() { return takeTrianglesDrawn(); }
};

// Draws through the dynamic batch as the program's particle host does.
class Host : public ParticleHost {
public:
    explicit Host(Graphics& g) : g_(g) {}
    RenderList* renderList() override { return &list; }
    int32_t graphicsDetail() const override { return 2; }
    bool screenCamera() const override { return true; }
    bool visibleOnScreen(const GameObject&) const override { return true; }
    bool cameraPosition(const Scene&, Vector3&) const override { return false; }
    bool inView(const Scene&, const Intersection&) const override { return true; }
    void playSound(const char*, const Vector3*) override {}
    void captureTime(FrameTimeStep& out, double) const override
    {
        out = FrameTimeStep{};
        out.game.step = out.world.step = out.real.step = kFrameSeconds;
        out.game.time = out.world.time = out.real.time = time;
    }
    void drawQuads(std::span<ParticleQuadElement> quads, Material& material, int32_t kind, bool overlay) override
    {
        if (ShaderSet* shaders = g_.core->shaders())
            shaders->unbindShaders();
        DynamicBatch& batch = g_.core->environment().batch();
        batch.flush();
        batch.addQuadElements(quads, &material, kind, overlay);
        batch.flush();
    }
    // As the program's frame ends: the next quads start the batch's buffer again.
    void endFrame() { g_.core->environment().batch().endFrame(); }

    RenderList list;
    double time = 0.0;

private:
    Graphics& g_;
};

struct Engine {
    explicit Engine(Graphics& g) : host(g)
    {
        ObjectRepository::setCurrent(&repository);
        Particle::Record& record = effects.findOrCreate("sparks");
        record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        const std::vector<uint8_t> bytes = effectBytes(1.0f);
        MemoryStream stream(true);
        stream.write(bytes.data(), int32_t(bytes.size()));
        stream.setPosition(0);
        ok = record.entry().loadHeader(&stream);
        for (int32_t i = 0; i < kEmitters && ok; ++i) {
            const std::string name = "sparks" + std::to_string(i);
            Particle* p = Particle::createStandalone(false, record, host, name.c_str());
            ok = p != nullptr;
            if (!ok)
                break;
            particles.emplace_back(p);
            Pose pose;
            pose.translation = {float(i % 5) * 4.0f - 8.0f, 0.0f, float(i / 5) * 4.0f};
            ok = p->initialize(pose, false) && p->push();
        }
    }
    ~Engine()
    {
        for (auto& p : particles)
            if (p->flags() & Particle::kPushed)
                p->pop(true);
        particles.clear();
        effects.release();
        ObjectRepository::setCurrent(nullptr);
    }
    // One frame: each object's updates, then its layers drawn into the batch.
    [[gnu::noinline]] void frame(gfx::Device& d)
    {
        FrameTimeStep step;
        host.captureTime(step, -1.0);
        for (auto& p : particles) {
            p->subStepUpdate(step, 2);
            p->subStepLateUpdate(step, 0);
            p->frameUpdate(step, 0);
        }
        d.beginScene();
        for (auto& p : particles)
            p->renderToOverlay();
        host.endFrame();
        d.endScene();
        host.time += kFrameSeconds;
    }
    // Apart from frame() so that a profile tells the timed frames from these.
    [[gnu::noinline]] void warmUp(gfx::Device& d) { frame(d); }
    int32_t live()
    {
        int32_t n = 0;
        for (auto& p : particles)
            for (auto& layer : p->layers())
                for (const ParticleRecord& r : *layer->particles())
                    n += r.drawn ? 1 : 0;
        return n;
    }

    ObjectRepository repository;
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    bench::BenchSession session;
    ResourceContext context{db, clocks, session};
    ParticleDataManager effects{db, context};
    Host host;
    std::vector<std::unique_ptr<Particle>> particles;
    bool ok = false;
};

// The bare loop: position, velocity and age integrated with gravity and drag, and a
// camera-facing quad written per particle, in the batch's 36-byte vertex layout.
class Bare {
public:
    struct Vertex {
        float position[3];
        float normal[3];
        uint32_t colour;
        float uv[2];
    };

    Bare(Graphics& g, int32_t count) : g_(g), count_(count)
    {
        for (int32_t i = 0; i < count; ++i)
            points_.push_back({{float(i % 100) * 0.01f, 0, float(i / 100) * 0.01f}, {0, 2, 0}, float(i % 60) / 60.0f,
                               0.25f});
        ok_ = gfx::succeeded(g.d().createVertexBuffer(uint32_t(count) * 6 * sizeof(Vertex),
                                                      gfx::usage::WriteOnly | gfx::usage::Dynamic, 0,
                                                      gfx::Pool::Default, buffer_));
    }
    bool ok() const { return ok_; }
    [[gnu::noinline]] void frame()
    {
        gfx::Device& d = g_.d();
        d.beginScene();
        void* data = nullptr;
        if (gfx::succeeded(buffer_->lock(0, 0, data, gfx::lock::Discard)) && data) {
            auto* v = static_cast<Vertex*>(data);
            const float dt = float(kFrameSeconds);
            for (Point& p : points_) {
                p.age += dt;
                if (p.age >= 1.0f)
                    p.age -= 1.0f;
                for (int k = 0; k < 3; ++k)
                    p.velocity[k] -= p.velocity[k] * 0.1f * dt;
                p.velocity[1] -= 9.81f * dt;
                for (int k = 0; k < 3; ++k)
                    p.position[k] += p.velocity[k] * dt;
                v = writeQuad(v, p);
            }
            buffer_->unlock();
            d.setStreamSource(0, buffer_.get(), 0, sizeof(Vertex));
            d.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, uint32_t(count_) * 2);
        }
        d.endScene();
    }

private:
    struct Point {
        float position[3];
        float velocity[3];
        float age;
        float size;
    };
    static Vertex* writeQuad(Vertex* v, const Point& p)
    {
        const float h = p.size * 0.5f;
        const uint32_t colour = uint32_t((1.0f - p.age) * 255.0f) << 24 | 0xFFFFFFu;
        const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto& c : corners)
            *v++ = Vertex{{p.position[0] + c[0] * h, p.position[1] + c[1] * h, p.position[2]},
                          {0, 0, -1},
                          colour,
                          {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.125f}};
        return v;
    }

    Graphics& g_;
    int32_t count_;
    std::vector<Point> points_;
    gfx::Ref<gfx::VertexBuffer> buffer_;
    bool ok_ = false;
};

// Each of `repeats` runs times kFramesPerRun frames of both sides, one after the other, and
// checks that every frame of each drew two triangles per particle it holds.
struct Runs {
    bench::Interleaved seconds, backend;
    int64_t engineTriangles = 0, engineExpected = 0, bareTriangles = 0, bareExpected = 0;
    uint64_t engineAllocations = 0, backendAllocations = 0;
};

Runs run(int repeats, Graphics& graphics, Engine& engine, Bare& bare, int32_t bareCount)
{
    Runs out;
    for (int r = 0; r < repeats; ++r) {
        double a = 0.0, b = 0.0, insideA = 0.0, insideB = 0.0;
        for (int f = 0; f < kFramesPerRun; ++f) {
            const uint64_t before = test::allocationCount();
            const uint64_t backend = gfx::CountingFactory::allocationsInside();
            const double backendSeconds = gfx::CountingFactory::secondsInside();
            a += bench::secondsOf([&] { engine.frame(graphics.d()); });
            insideA += gfx::CountingFactory::secondsInside() - backendSeconds;
            const uint64_t inside = gfx::CountingFactory::allocationsInside() - backend;
            out.backendAllocations += inside;
            out.engineAllocations += test::allocationCount() - before - inside;
            out.engineExpected += 2 * int64_t(engine.live());
            out.engineTriangles += graphics.trianglesDrawn();
        }
        for (int f = 0; f < kFramesPerRun; ++f) {
            const double backendSeconds = gfx::CountingFactory::secondsInside();
            b += bench::secondsOf([&] { bare.frame(); });
            insideB += gfx::CountingFactory::secondsInside() - backendSeconds;
            out.bareExpected += 2 * int64_t(bareCount);
            out.bareTriangles += graphics.trianglesDrawn();
        }
        out.seconds.a.push_back(a / kFramesPerRun);
        out.seconds.b.push_back(b / kFramesPerRun);
        out.backend.a.push_back(insideA / kFramesPerRun);
        out.backend.b.push_back(insideB / kFramesPerRun);
    }
    return out;
}

// An effect whose time scale the loader refuses (1e30), set on a loaded one as data that
// came past the check would: one object on it, each frame updated and drawn, timed.
bool hostileEffect(Graphics& graphics, Engine& engine)
{
    {
        MemoryStream stream(true);
        const std::vector<uint8_t> bytes = effectBytes(1e30f);
        stream.write(bytes.data(), int32_t(bytes.size()));
        stream.setPosition(0);
        std::unique_ptr<KzParticleData> read;
        if (!bench::check(KzParticleData::readFromStream(stream, read) < 0, "the loader refuses a time scale of 1e30"))
            return false;
    }
    Particle::Record& record = engine.effects.findOrCreate("hostile");
    record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
    const std::vector<uint8_t> bytes = effectBytes(1.0f);
    MemoryStream stream(true);
    stream.write(bytes.data(), int32_t(bytes.size()));
    stream.setPosition(0);
    if (!bench::check(record.entry().loadHeader(&stream) && record.entry().data(), "the hostile effect loads"))
        return false;
    record.entry().data()->timeScale = 1e30f;
    std::unique_ptr<Particle> hostile(Particle::createStandalone(false, record, engine.host, "hostile"));
    if (!bench::check(hostile && hostile->initialize(Pose{}, false) && hostile->push(), "the hostile object starts"))
        return false;
    FrameTimeStep step;
    engine.host.captureTime(step, -1.0);
    std::vector<double> frames;
    for (int f = 0; f < 60; ++f) {
        frames.push_back(bench::secondsOf([&] {
            hostile->subStepUpdate(step, 2);
            hostile->subStepLateUpdate(step, 0);
            hostile->frameUpdate(step, 0);
            graphics.d().beginScene();
            hostile->renderToOverlay();
            graphics.d().endScene();
        }));
        graphics.trianglesDrawn();
    }
    hostile->pop(true);
    const bench::Spread s = bench::spreadOf(frames);
    bench::printGoal("particles hostile effect (time scale 1e30)", bench::formatSpread(s, "%.2f ms", 1e3) + " a frame",
                     "<= 16.7 ms a frame (60 Hz)", s.median <= 1.0 / 60.0);
    return true;
}

} // namespace

int main()
{
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        Graphics graphics;
        Engine engine(graphics);
        if (bench::check(graphics.ok, "the recording device and render core start") &&
            bench::check(engine.ok, "20 particle objects start on the effect")) {
            // Two seconds to fill the layers and grow their arrays.
            for (int f = 0; f < 120; ++f)
                engine.warmUp(graphics.d());
            graphics.trianglesDrawn();
            const int32_t live = engine.live();
            Bare bare(graphics, live);
            if (bench::check(bare.ok(), "the bare loop's buffer is made") &&
                bench::check(live >= kEmitters * kPerEmitter * 9 / 10, "about 10,000 particles live")) {
                const Runs runs = run(15, graphics, engine, bare, live);
                std::printf("live particles %d; triangles of the timed frames: engine %lld, bare %lld\n", live,
                            (long long)runs.engineTriangles, (long long)runs.bareTriangles);
                if (bench::check(runs.engineTriangles == runs.engineExpected,
                                 "every engine frame draws two triangles a live particle (" +
                                     std::to_string(runs.engineTriangles) + " of " +
                                     std::to_string(runs.engineExpected) + ")") &&
                    bench::check(runs.bareTriangles == runs.bareExpected,
                                 "every bare frame draws two triangles a particle (" +
                                     std::to_string(runs.bareTriangles) + " of " + std::to_string(runs.bareExpected) +
                                     ")")) {
                    const double frames = 15.0 * kFramesPerRun;
                    std::printf("per frame: engine %s us, bare loop %s us; allocations a frame: engine %.1f, "
                                "recording backend %.1f\n",
                                bench::formatSpread(runs.seconds.first(), "%.1f", 1e6).c_str(),
                                bench::formatSpread(runs.seconds.second(), "%.1f", 1e6).c_str(),
                                double(runs.engineAllocations) / frames, double(runs.backendAllocations) / frames);
                    bench::Interleaved own;
                    for (size_t r = 0; r < runs.seconds.a.size(); ++r) {
                        own.a.push_back(runs.seconds.a[r] - runs.backend.a[r]);
                        own.b.push_back(runs.seconds.b[r] - runs.backend.b[r]);
                    }
                    std::printf("inside the recording backend's calls: engine %s us, bare loop %s us a frame; without "
                                "them: engine %s us, bare loop %s us, %s\n",
                                bench::formatSpread(runs.backend.first(), "%.1f", 1e6).c_str(),
                                bench::formatSpread(runs.backend.second(), "%.1f", 1e6).c_str(),
                                bench::formatSpread(own.first(), "%.1f", 1e6).c_str(),
                                bench::formatSpread(own.second(), "%.1f", 1e6).c_str(),
                                bench::formatSpread(own.ratio(), "%.2fx").c_str());
                    const bench::Spread ratio = runs.seconds.ratio();
                    bench::printGoal("particles", bench::formatSpread(ratio, "%.2fx") + " bare loop",
                                     "<= 1.50x bare loop", ratio.median <= 1.5);
                    char figure[64];
                    std::snprintf(figure, sizeof figure, "%.1f a frame", double(runs.engineAllocations) / frames);
                    bench::printGoal("particles allocations", figure, "0 a frame", runs.engineAllocations == 0);
                }
            }
            hostileEffect(graphics, engine);
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
