// Particles of a frame: 20 standalone particle objects of one emitter each, 10,000 live
// particles in all, stepped by the objects' updates and drawn into the dynamic batch on the
// recording backend; beside them a bare loop that integrates as many particles and writes
// the same quads (two triangles each, the batch's vertex layout) into one dynamic buffer.
// Checks: both sides draw the same number of triangles, two per live particle, and the
// engine's part of a frame (everything but the recording backend's calls) allocates nothing.
// Goal: the engine at most 1.5 times the bare loop.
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
std::vector<uint8_t> effectBytes()
{
    KzParticleData e;
    e.name = "sparks";
    e.mode = KzParticleData::Emitters;
    e.maxParticles = kPerEmitter * 2;
    e.replaceMethod = 1;
    e.timeScale = 1.0f;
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
        const std::vector<uint8_t> bytes = effectBytes();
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
    void frame(gfx::Device& d)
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
        d.endScene();
        host.time += kFrameSeconds;
    }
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
    void frame()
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
                engine.frame(graphics.d());
            graphics.trianglesDrawn();
            const int32_t live = engine.live();
            Bare bare(graphics, live);
            engine.frame(graphics.d());
            const int32_t drawn = engine.live();
            const int64_t engineTriangles = graphics.trianglesDrawn();
            bare.frame();
            const int64_t bareTriangles = graphics.trianglesDrawn();
            std::printf("live particles %d; triangles a frame: engine %lld, bare %lld\n", drawn,
                        (long long)engineTriangles, (long long)bareTriangles);
            if (bench::check(bare.ok(), "the bare loop's buffer is made") &&
                bench::check(drawn >= kEmitters * kPerEmitter * 9 / 10, "about 10,000 particles live") &&
                bench::check(engineTriangles == 2 * int64_t(drawn), "the engine draws two triangles a particle") &&
                bench::check(bareTriangles == 2 * int64_t(live), "the bare loop draws two triangles a particle")) {
                uint64_t engineAllocations = 0, backendAllocations = 0;
                const bench::Interleaved sides = bench::interleave(
                    15, kFramesPerRun,
                    [&] {
                        const uint64_t before = test::allocationCount();
                        const uint64_t backend = gfx::CountingFactory::allocationsInside();
                        for (int f = 0; f < kFramesPerRun; ++f)
                            engine.frame(graphics.d());
                        const uint64_t inside = gfx::CountingFactory::allocationsInside() - backend;
                        backendAllocations += inside;
                        engineAllocations += test::allocationCount() - before - inside;
                        graphics.transcript().clear();
                    },
                    [&] {
                        for (int f = 0; f < kFramesPerRun; ++f)
                            bare.frame();
                        graphics.transcript().clear();
                    });
                const double frames = 15.0 * kFramesPerRun;
                std::printf("per frame: engine %s us, bare loop %s us; allocations a frame: engine %.1f, recording "
                            "backend %.1f\n",
                            bench::formatSpread(sides.first(), "%.1f", 1e6).c_str(),
                            bench::formatSpread(sides.second(), "%.1f", 1e6).c_str(),
                            double(engineAllocations) / frames, double(backendAllocations) / frames);
                const bench::Spread ratio = sides.ratio();
                bench::printGoal("particles", bench::formatSpread(ratio, "%.2fx") + " bare loop", "<= 1.50x bare loop",
                                 ratio.median <= 1.5);
                char figure[64];
                std::snprintf(figure, sizeof figure, "%.1f a frame", double(engineAllocations) / frames);
                bench::printGoal("particles allocations", figure, "0 a frame", engineAllocations == 0);
            }
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
