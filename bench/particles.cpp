// Particles of a frame: 20 standalone particle objects of one emitter each, 10,000 live
// particles in all, stepped by the objects' updates and drawn into the dynamic batch on the
// recording backend; beside them a bare loop written for this effect alone that steps the
// same particles through the same motion sub-steps and writes their quads (two triangles
// each, the batch's vertex layout) into one dynamic buffer.
// Checks: from the same particles, one frame of the engine's motion and batch and one of the
// bare loop write the same vertices; each timed run starts the bare loop from the engine's
// particles, and after every frame of it each particle taken at the start must be on both
// sides or on neither, with the same position, velocity and age (the engine's state after each
// timed frame is kept, untimed, and compared with the bare loop's after the same frame); after
// every engine frame each particle its update drew holds the alpha, animation frame, size and
// turn the bare loop works out from its age; every timed frame of both sides draws two
// triangles per particle it holds (in a scene, in the camera's view); the engine's part of a
// frame (everything but the recording backend's calls) allocates nothing.
// Both sides lock a dynamic buffer of the recording backend with discard and so pay its fill
// of what they wrote since their last discard: the bare loop once a frame, the batch at each
// frame's first quads (the frame ends the batch's as the program's does) and each time its
// buffer runs full.
// The time inside the backend's calls is printed for each side, and the sides without it.
// A second row puts the objects in a scene whose camera hides about a third of the particles,
// the camera panning and turning along a path through each run's frames that the bare loop's
// frames replay:
// the engine tests each particle against the camera's view, as the engine's particle host
// answers, and draws those seen through the render list in world space; the bare loop tests
// each against the same frustum and writes only those. Its checks are those above but the
// one frame's vertices.
// Goal: the engine at most 1.5 times the bare loop. Apart: an object on an effect of time
// scale 1e30, and one on an effect of 2e9 particles that live 1e30 s and are emitted 1e30 a
// second (both of which the loader refuses), each timed a frame; goal: within a 60 Hz frame.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectRepository.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/recording/Transcript.h"
#include "platform/os/StartupHeap.h"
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
#include "scene/particle/ParticleLayer.h"
#include "scene/particle/ParticleQuad.h"
#include "scene/particle/ParticleSimulation.h"
#include "camera/SceneCamera.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/Overlap.h"
#include "scene/Scene.h"

#include "AllocationCounter.h"
#include "BenchReport.h"
#include "BenchSession.h"
#include "CountingDevice.h"
#include "RecordingGraphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kEmitters = 20;
constexpr int32_t kPerEmitter = 500;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kFramesPerRun = 10;

// A hostile effect: its time scale, and with `huge` 2e9 particles living 1e30 s, emitted
// 1e30 a second.
struct Hostile {
    const char* name;
    float timeScale;
    bool huge;
};

void setHostile(KzParticleData& e, const Hostile& h)
{
    e.timeScale = h.timeScale;
    if (!h.huge)
        return;
    e.maxParticles = 2000000000;
    ParticleEmitterBlock& d = e.layers[0].emitter;
    for (size_t b = 0; b < 2; ++b) {
        d.lifetime[b].fill(1e30);
        for (int32_t i = 0; i < ParticleCurve::kSamples; ++i)
            d.emission[b].samples[size_t(i)] = 1e30 * i / double(ParticleCurve::kSamples - 1);
    }
}

// One layer emitting its 500 particles a second from a box, living one second, with drag,
// gravity, an alpha ramp and four animation frames; or with a hostile effect's values.
std::vector<uint8_t> effectBytes(const Hostile& hostile = {"", 1.0f, false})
{
    KzParticleData e;
    e.name = "sparks";
    e.mode = KzParticleData::Emitters;
    e.maxParticles = kPerEmitter * 2;
    e.replaceMethod = 1;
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
    setHostile(e, hostile);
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
    bool screenCamera() const override { return camera == nullptr; }
    bool visibleOnScreen(const GameObject&) const override { return true; }
    // With a scene camera, as the engine's particle host answers: the camera's position and
    // view volume.
    bool cameraPosition(const Scene&, Vector3& out) const override
    {
        if (camera)
            out = camera->position();
        return camera != nullptr;
    }
    bool inView(const Scene&, const Intersection& volume) const override
    {
        return !camera || camera->inViewVolume(volume);
    }
    const IntersectionFrustum* viewFrustum(const Scene&) const override
    {
        return camera ? static_cast<const IntersectionFrustum*>(&camera->viewFrustum()) : nullptr;
    }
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
    const SceneCamera* camera = nullptr;

private:
    Graphics& g_;
};

// The objects, standalone or, `inScene`, in a scene whose camera, standing back from them and
// turned aside, leaves some out of its view.
struct Engine {
    explicit Engine(Graphics& g, bool inScene = false) : host(g)
    {
        ObjectRepository::setCurrent(&repository);
        if (inScene) {
            scene = std::make_unique<Scene>("sparks_scene");
            camera = std::make_unique<SceneCamera>(*scene, "bench");
            Pose pose;
            const float turn = 0.5f;
            pose.rotation.row[0] = {std::cos(turn), 0.0f, -std::sin(turn)};
            pose.rotation.row[2] = {std::sin(turn), 0.0f, std::cos(turn)};
            pose.translation = {4.0f, 2.0f, 16.0f};
            camera->reset(-1.0f);
            camera->setPose(pose);
            host.camera = camera.get();
        }
        Particle::Record& record = effects.findOrCreate("sparks");
        record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        const std::vector<uint8_t> bytes = effectBytes();
        MemoryStream stream(true);
        stream.write(bytes.data(), int32_t(bytes.size()));
        stream.setPosition(0);
        ok = record.entry().loadHeader(&stream);
        for (int32_t i = 0; i < kEmitters && ok; ++i) {
            const std::string name = "sparks" + std::to_string(i);
            Particle* p = scene ? Particle::createInScene(false, record, host, scene.get(), name.c_str())
                                : Particle::createStandalone(false, record, host, name.c_str());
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
        // The scene's late update moves its camera on, and with it what the camera sees.
        if (camera)
            camera->update(step);
        d.beginScene();
        if (scene) {
            // As the render core's frame: the list's visibility, then its passes.
            host.list.refreshActiveFlags();
            host.list.collectActive();
            host.list.renderScene(nullptr);
        } else {
            for (auto& p : particles)
                p->renderToOverlay();
        }
        host.endFrame();
        d.endScene();
        host.time += kFrameSeconds;
    }
    // Apart from frame() so that a profile tells the timed frames from these.
    [[gnu::noinline]] void warmUp(gfx::Device& d) { frame(d); }
    // The particles held, or in a scene those the camera sees (a sphere twice their size).
    int32_t live(bool seen = false)
    {
        int32_t n = 0;
        for (auto& p : particles)
            for (auto& layer : p->layers())
                for (const ParticleRecord& r : *layer->particles()) {
                    IntersectionSphere sphere;
                    Pose at;
                    at.translation = r.worldCopy;
                    sphere.setMatrixAndSize(at, r.width + r.height);
                    n += !seen || !camera || camera->inViewVolume(sphere);
                }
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
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneCamera> camera;
    std::vector<std::unique_ptr<Particle>> particles;
    bool ok = false;
};

// The motion sub-steps of one frame, as the engine splits its time.
struct SubSteps {
    std::vector<float> step;
    std::vector<float> gravityStep;
};
SubSteps subStepsOf(double seconds, float gravity)
{
    SubSteps out;
    for (double left = seconds; left > 0.0;) {
        const double dt = std::min(ParticleSimulation::kMotionStep, left);
        left -= dt;
        out.step.push_back(float(dt));
        out.gravityStep.push_back(gravity * float(dt));
    }
    return out;
}

// The bare loop, written for this effect alone: each particle's age, drag scaled by its
// size, gravity and position over the frame's motion sub-steps; its alpha from the effect's
// ramp at its age, its animation frame, and a camera-facing quad in overlay pixels written
// in the batch's 36-byte vertex layout (position, colour and texture coordinates; the normal
// left as it is, as the batch leaves it). A particle past its life starts it again, so that
// the count stays.
class Bare {
public:
    struct Vertex {
        float position[3];
        float normal[3];
        uint32_t colour;
        float uv[2];
    };
    struct Point {
        Vector3 position, velocity;
        float t = 0.0f, lifeRate = 0.0f, size = 0.0f, angle = 0.0f;
        float u = 0.0f, uWidth = 0.0f, vHeight = 0.0f, flip = 0.0f;
    };
    // The points of one particle object, with its emitter pose and mean scale.
    struct Group {
        static Group of(const ParticleOwnerState& owner)
        {
            return {emitterPose(owner), (owner.scale.x + owner.scale.y + owner.scale.z) * 0.3333f, {}};
        }
        Pose pose;
        float meanScale = 1.0f;
        std::vector<Point> points;
    };

    // With a frustum, the scene's way: a particle is drawn in the world where the frustum
    // holds its sphere (twice its size), else in overlay pixels.
    explicit Bare(const KzParticleData& effect, const IntersectionFrustum* frustum = nullptr) : frustum_(frustum)
    {
        const ParticleLayerData& l = effect.layers[0];
        const ParticleMotionBlock& m = l.motion;
        drag_ = m.drag;
        frames_ = float(std::max(l.layout.frameCount, 1));
        frameHeight_ = l.layout.frameHeight;
        alpha_ = m.curve(ParticleMotionBlock::Alpha).samples;
        sizeValue_ = float(m.curve(ParticleMotionBlock::Size).samples[0]);
        rotation_ = float(m.curve(ParticleMotionBlock::Rotation).samples[0]);
        const auto byte = [&](ParticleMotionBlock::Curve c) {
            const float v = std::clamp(float(m.curve(c).samples[0]), 0.0f, 1.0f);
            return v > 0.0f ? uint32_t(double(v) * 255.0) & 0xFF : 0u;
        };
        rgb_ = byte(ParticleMotionBlock::Red) << 16 | byte(ParticleMotionBlock::Green) << 8 | byte(ParticleMotionBlock::Blue);
        steps_ = subStepsOf(kFrameSeconds * double(effect.timeScale), m.gravity);
    }
    // A point of the bare loop holding a particle record's state.
    // The angle is the particle's for good: the effect's rotation curve holds one value.
    Point pointOf(const ParticleRecord& r) const
    {
        return {r.position, r.velocity, r.t, r.lifeRate, r.sizeFactor,
                r.initialAngle + r.rotationFactor * (r.rotationDirection * rotation_),
                r.u, r.uWidth, r.vHeight, r.verticalFlip ? 1.0f : 0.0f};
    }

    // The alpha ramp's two samples around the age, interpolated.
    [[gnu::always_inline]] float alphaAt(float age) const
    {
        double t = age > 0.0f ? std::min(double(age), 1.0) : 0.0;
        int32_t i = int32_t(t * 99.0);
        double f = t * 99.0 - double(i);
        int32_t j = i + 1;
        if (j >= ParticleCurve::kSamples)
            i = j = ParticleCurve::kSamples - 1, f = 1.0;
        return std::clamp(float((1.0 - f) * alpha_[size_t(i)] + f * alpha_[size_t(j)]), 0.0f, 1.0f);
    }

    // What a frame draws of a point, worked out as advance() does: its alpha, the top of its
    // animation frame, its quad's size and up direction.
    struct Look {
        float alpha, top, size;
        Vector3 up;
    };
    Look lookOf(const Point& p, float meanScale) const
    {
        Look out;
        out.alpha = alphaAt(p.t);
        out.top = std::floor(p.t * frames_ + p.flip) * frameHeight_;
        out.size = p.size * sizeValue_ * meanScale;
        out.up = p.angle == 0.0f ? Vector3{0.0f, 1.0f, 0.0f} : normalize(Vector3{std::sin(p.angle), std::cos(p.angle), 0.0f});
        return out;
    }

    // One frame of a group's points, their quads written from `out` on; past the last.
    [[gnu::always_inline]] inline Vertex* advance(Group& g, Vertex* out) const
    {
        const size_t stepCount = steps_.step.size();
        for (Point& p : g.points) {
            for (size_t k = 0; k < stepCount; ++k) {
                const float dt = steps_.step[k];
                p.t += p.lifeRate * dt;
                if (p.t > 1.0f)
                    p.t -= 1.0f;
                const float factor = drag_ * (p.size * sizeValue_);
                p.velocity.x = p.velocity.x - p.velocity.x * factor * dt;
                p.velocity.y = p.velocity.y - p.velocity.y * factor * dt;
                p.velocity.z = p.velocity.z - p.velocity.z * factor * dt;
                p.velocity.y = p.velocity.y - steps_.gravityStep[k];
                p.position = p.position + p.velocity * dt;
            }
            const float alpha = alphaAt(p.t);
            const uint32_t colour = (uint32_t(alpha * 255.0f) & 0xFF) << 24 | rgb_;
            const float top = std::floor(p.t * frames_ + p.flip) * frameHeight_;
            const Vector3 d = p.angle == 0.0f ? Vector3{0.0f, 1.0f, 0.0f}
                                              : normalize(Vector3{std::sin(p.angle), std::cos(p.angle), 0.0f});
            Vector3 centre = p.position;
            transformPoint(centre, g.pose);
            const float size = p.size * sizeValue_ * g.meanScale;
            if (frustum_ && !sphereInFrustum(*frustum_, centre, size + size))
                continue;
            const Vector3 b = d * size, a = Vector3{-d.y, d.x, 0.0f} * size;
            const Vector3 na = a * -1.0f, nb = b * -1.0f;
            // The four corners in overlay pixels, each written where the two triangles use it.
            const auto corner = [&centre, this](const Vector3& x, const Vector3& y) {
                const Vector3 at = centre + (x + y);
                return frustum_ ? at : Vector3{at.x * 100.0f, 768.0f - at.y * 100.0f, 0.0f};
            };
            const Vector3 p00 = corner(na, nb), p01 = corner(na, b), p10 = corner(a, nb), p11 = corner(a, b);
            const float u[2] = {p.u + p.uWidth, p.u}, v[2] = {top + p.vHeight, top};
            const auto put = [&out, colour](const Vector3& at, float cu, float cv) {
                out->position[0] = at.x;
                out->position[1] = at.y;
                out->position[2] = at.z;
                out->colour = colour;
                out->uv[0] = cu;
                out->uv[1] = cv;
                ++out;
            };
            put(p00, u[0], v[0]);
            put(p01, u[0], v[1]);
            put(p10, u[1], v[0]);
            put(p01, u[0], v[1]);
            put(p10, u[1], v[0]);
            put(p11, u[1], v[1]);
        }
        return out;
    }

    // The timed frame: every group's quads into one dynamic buffer, one draw.
    [[gnu::noinline]] void frame(gfx::Device& d)
    {
        d.beginScene();
        void* data = nullptr;
        // The buffer holds the most particles the objects can hold; the frame locks what it writes.
        const uint32_t bytes = uint32_t(count()) * 6 * sizeof(Vertex);
        if (gfx::succeeded(buffer_->lock(0, bytes, data, gfx::lock::Discard)) && data) {
            auto* const first = static_cast<Vertex*>(data);
            Vertex* v = first;
            for (Group& g : groups)
                v = advance(g, v);
            buffer_->unlock();
            d.setStreamSource(0, buffer_.get(), 0, sizeof(Vertex));
            d.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, uint32_t(v - first) / 3);
        }
        d.endScene();
    }
    bool makeBuffer(gfx::Device& d)
    {
        return gfx::succeeded(d.createVertexBuffer(uint32_t(kEmitters * kPerEmitter * 2) * 6 * sizeof(Vertex),
                                                   gfx::usage::WriteOnly | gfx::usage::Dynamic, 0, gfx::Pool::Default,
                                                   buffer_));
    }
    // The points the frame drew: all `count`, or in a scene those the frustum holds.
    int32_t seen(int32_t count) const
    {
        if (!frustum_)
            return count;
        int32_t n = 0;
        for (const Group& g : groups)
            for (const Point& p : g.points) {
                Vector3 centre = p.position;
                transformPoint(centre, g.pose);
                const float size = p.size * sizeValue_ * g.meanScale;
                n += sphereInFrustum(*frustum_, centre, size + size);
            }
        return n;
    }
    int32_t count() const
    {
        size_t n = 0;
        for (const Group& g : groups)
            n += g.points.size();
        return int32_t(n);
    }

    std::vector<Group> groups;

private:
    const IntersectionFrustum* frustum_ = nullptr;
    float drag_ = 0.0f, frames_ = 1.0f, frameHeight_ = 0.0f, sizeValue_ = 1.0f, rotation_ = 0.0f;
    uint32_t rgb_ = 0;
    std::array<double, ParticleCurve::kSamples> alpha_{};
    SubSteps steps_;
    gfx::Ref<gfx::VertexBuffer> buffer_;
};

// The bare loop's groups holding the engine's particles, one a particle object.
void takeParticles(Bare& bare, Engine& engine)
{
    bare.groups.clear();
    for (auto& object : engine.particles) {
        Bare::Group& g = bare.groups.emplace_back(Bare::Group::of(object->ownerState()));
        for (auto& layer : object->layers())
            for (const ParticleRecord& r : *layer->particles())
                g.points.push_back(bare.pointOf(r));
    }
}

// Both sides from the same particles: those of each object that outlive the next frame, one
// frame of the engine's motion and quads into the dynamic batch, and of the bare loop into
// memory; every vertex's position, colour and texture coordinates must agree.
bool sameQuads(Graphics& graphics, Engine& engine, const Bare& bare)
{
    const KzParticleData& effect = *engine.particles.front()->effect();
    DynamicBatch& batch = graphics.core->environment().batch();
    std::vector<Bare::Vertex> expected;
    size_t compared = 0;
    for (auto& object : engine.particles) {
        ParticleOwnerState owner = object->ownerState();
        std::vector<ParticleRecord> kept;
        for (auto& layer : object->layers())
            for (const ParticleRecord& r : *layer->particles())
                if (r.t + r.lifeRate * float(kFrameSeconds) * 1.01f < 1.0f)
                    kept.push_back(r);
        ParticleSimulation engineSide(effect, 0);
        engineSide.particles() = kept;
        owner.liveCount = int32_t(kept.size());
        engineSide.updateMotion(kFrameSeconds, owner, true);
        for (ParticleRecord& r : engineSide.recordsToMark())
            r.drawn = 1;
        engineSide.setAllDrawn(true);
        std::span<ParticleQuadElement> quads = engineSide.takePlacedQuads();
        std::vector<ParticleQuadElement> copies;
        if (quads.empty()) {
            for (const ParticleRecord& r : engineSide.records())
                writeParticleQuad(copies.emplace_back(), r);
            quads = copies;
        }
        batch.endFrame();
        if (!bench::check(batch.addQuadElements(quads, nullptr, 0, true) && batch.written() == int32_t(6 * kept.size()),
                          "the batch takes the check's quads"))
            return false;
        // The recording backend's buffer holds what was written: a plain lock reads it back.
        std::vector<Bare::Vertex> written(6 * kept.size());
        void* data = nullptr;
        const uint32_t bytes = uint32_t(written.size() * sizeof(Bare::Vertex));
        if (!bench::check(gfx::succeeded(batch.buffer()->lock(0, bytes, data, 0)) && data, "the batch's buffer reads back"))
            return false;
        std::memcpy(written.data(), data, bytes);
        batch.buffer()->unlock();
        batch.endFrame();

        Bare::Group group = Bare::Group::of(owner);
        for (const ParticleRecord& r : kept)
            group.points.push_back(bare.pointOf(r));
        expected.assign(written.size(), Bare::Vertex{});
        bare.advance(group, expected.data());
        for (size_t i = 0; i < written.size(); ++i) {
            const Bare::Vertex &e = written[i], &b = expected[i];
            // The same float operations in the same order: equal values (a zero's sign aside).
            const bool same = e.position[0] == b.position[0] && e.position[1] == b.position[1] &&
                              e.position[2] == b.position[2] && e.colour == b.colour && e.uv[0] == b.uv[0] &&
                              e.uv[1] == b.uv[1];
            if (same)
                continue;
            bench::check(false, "vertex " + std::to_string(i) + " of " + object->name() + ": engine (" +
                                    std::to_string(e.position[0]) + ", " + std::to_string(e.position[1]) + ") colour " +
                                    std::to_string(e.colour) + " uv (" + std::to_string(e.uv[0]) + ", " +
                                    std::to_string(e.uv[1]) + "), bare (" + std::to_string(b.position[0]) + ", " +
                                    std::to_string(b.position[1]) + ") colour " + std::to_string(b.colour) + " uv (" +
                                    std::to_string(b.uv[0]) + ", " + std::to_string(b.uv[1]) + ")");
            return false;
        }
        compared += written.size();
    }
    graphics.trianglesDrawn();
    std::printf("check: %zu vertices of one frame from the same particles agree on both sides\n", compared);
    return true;
}

// A particle by what it keeps all its life: its life rate, size, angle and texture column.
using ParticleKey = std::array<uint32_t, 4>;
ParticleKey keyOf(float lifeRate, float size, float angle, float u)
{
    ParticleKey k;
    const float values[4] = {lifeRate, size, angle, u};
    std::memcpy(k.data(), values, sizeof values);
    return k;
}

// Where each particle the bare loop took from the engine stands in it, and its age then.
struct Taken {
    size_t group = 0, point = 0;
    float startAge = 0.0f;
    size_t index = 0; // in the order taken
};

// The bare loop's groups take the engine's particles again.
std::map<ParticleKey, Taken> retake(Bare& bare, Engine& engine)
{
    takeParticles(bare, engine);
    std::map<ParticleKey, Taken> taken;
    for (size_t g = 0; g < bare.groups.size(); ++g)
        for (size_t i = 0; i < bare.groups[g].points.size(); ++i) {
            const Bare::Point& p = bare.groups[g].points[i];
            taken[keyOf(p.lifeRate, p.size, p.angle, p.u)] = {g, i, p.t, 0};
        }
    size_t index = 0;
    for (auto& entry : taken)
        entry.second.index = index++;
    return taken;
}

bool near(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a));
}

// After a run: the particles that outlived it, on the engine's side (still held) and on the
// bare loop's (not started again), are the same ones, at the same places and ages.
size_t differingSurvivors(Engine& engine, const Bare& bare, const std::map<ParticleKey, Taken>& taken, size_t& survivors)
{
    size_t differing = 0, engineSide = 0, bareSide = 0;
    for (const auto& [key, at] : taken)
        bareSide += bare.groups[at.group].points[at.point].t >= at.startAge;
    for (auto& object : engine.particles)
        for (auto& layer : object->layers())
            for (const ParticleRecord& r : *layer->particles()) {
                const Bare::Point mine = bare.pointOf(r);
                const auto found = taken.find(keyOf(mine.lifeRate, mine.size, mine.angle, mine.u));
                if (found == taken.end())
                    continue; // emitted during the run
                ++engineSide;
                const Bare::Point& theirs = bare.groups[found->second.group].points[found->second.point];
                differing += !(theirs.t >= found->second.startAge && near(mine.t, theirs.t) &&
                               near(mine.position.x, theirs.position.x) && near(mine.position.y, theirs.position.y) &&
                               near(mine.position.z, theirs.position.z) && near(mine.velocity.y, theirs.velocity.y));
            }
    survivors = engineSide;
    return differing + (engineSide > bareSide ? engineSide - bareSide : bareSide - engineSide);
}

// A taken particle as the engine held it after one frame of a run.
struct Held {
    bool held = false;
    float t = 0.0f;
    Vector3 position, velocity;
};

bool nearVector(const Vector3& a, const Vector3& b)
{
    return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

// After one engine frame: where each taken particle is, into `frame`; and the records of the
// layers that were shown in the frame's update (those the update draws) must hold what the
// bare loop works out from their ages: alpha, animation frame, size and turn. The records
// that differ.
size_t engineFrame(Engine& engine, const Bare& bare, const std::map<ParticleKey, Taken>& taken,
                   const std::vector<uint8_t>& shown, std::vector<Held>& frame)
{
    std::fill(frame.begin(), frame.end(), Held{});
    size_t differing = 0, layerIndex = 0;
    for (auto& object : engine.particles)
        for (auto& layer : object->layers()) {
            const bool drawn = shown[layerIndex++] != 0;
            for (const ParticleRecord& r : *layer->particles()) {
                const Bare::Point p = bare.pointOf(r);
                if (drawn) {
                    const Bare::Look look = bare.lookOf(p, r.meanScale);
                    differing += !(near(r.colour[3], look.alpha) && near(r.v, look.top) && near(r.width, look.size) &&
                                   near(r.orientation.x, look.up.x) && near(r.orientation.y, look.up.y));
                }
                const auto found = taken.find(keyOf(p.lifeRate, p.size, p.angle, p.u));
                if (found != taken.end())
                    frame[found->second.index] = {true, r.t, r.position, r.velocity};
            }
        }
    return differing;
}

// The layers the next update draws (enabled and shown by the last visibility test).
std::vector<uint8_t> shownLayers(Engine& engine)
{
    std::vector<uint8_t> out;
    for (auto& object : engine.particles)
        for (auto& layer : object->layers())
            out.push_back((layer->flags & (ParticleLayer::kEnabled | ParticleLayer::kVisible)) ==
                          (ParticleLayer::kEnabled | ParticleLayer::kVisible));
    return out;
}

// After the same frame of the bare loop: each taken particle it has not started again is held
// by the engine after that frame at the same age, place and velocity, and each it started
// again is gone from the engine. The particles that differ.
size_t bareFrame(const Bare& bare, const std::map<ParticleKey, Taken>& taken, const std::vector<Held>& frame)
{
    size_t differing = 0;
    for (const auto& [key, at] : taken) {
        const Bare::Point& p = bare.groups[at.group].points[at.point];
        const Held& e = frame[at.index];
        if (p.t >= at.startAge)
            differing += !(e.held && near(e.t, p.t) && nearVector(e.position, p.position) &&
                           nearVector(e.velocity, p.velocity));
        else
            differing += e.held;
    }
    return differing;
}

// The camera's pose at frame f of run r: it pans and turns a little from frame to frame.
Pose cameraPath(int r, int f)
{
    const float phase = 0.37f * float(r * kFramesPerRun + f);
    const float turn = 0.5f + 0.08f * std::sin(phase);
    Pose pose;
    pose.rotation.row[0] = {std::cos(turn), 0.0f, -std::sin(turn)};
    pose.rotation.row[2] = {std::sin(turn), 0.0f, std::cos(turn)};
    pose.translation = {4.0f + 0.6f * std::cos(phase), 2.0f + 0.2f * std::sin(0.5f * phase), 16.0f};
    return pose;
}

// Each of `repeats` runs times kFramesPerRun frames of both sides, one after the other, the
// bare loop starting from the engine's particles; checks that every frame of each drew two
// triangles per particle it holds, and that both sides' survivors of each run agree.
struct Runs {
    bench::Interleaved seconds, backend;
    int64_t engineTriangles = 0, engineExpected = 0, bareTriangles = 0, bareExpected = 0;
    uint64_t engineAllocations = 0, backendAllocations = 0;
    size_t survivors = 0, differing = 0;
    size_t differingDrawn = 0, differingFrames = 0; // records, particles
};

Runs run(int repeats, Graphics& graphics, Engine& engine, Bare& bare)
{
    Runs out;
    for (int r = 0; r < repeats; ++r) {
        const std::map<ParticleKey, Taken> taken = retake(bare, engine);
        const int32_t bareCount = bare.count();
        std::vector<std::vector<Held>> frames(kFramesPerRun, std::vector<Held>(taken.size()));
        double a = 0.0, b = 0.0, insideA = 0.0, insideB = 0.0;
        for (int f = 0; f < kFramesPerRun; ++f) {
            if (engine.camera)
                engine.camera->setPose(cameraPath(r, f));
            const std::vector<uint8_t> shown = shownLayers(engine);
            const uint64_t before = test::allocationCount();
            const uint64_t backend = gfx::CountingFactory::allocationsInside();
            const double backendSeconds = gfx::CountingFactory::secondsInside();
            a += bench::secondsOf([&] { engine.frame(graphics.d()); });
            insideA += gfx::CountingFactory::secondsInside() - backendSeconds;
            const uint64_t inside = gfx::CountingFactory::allocationsInside() - backend;
            out.backendAllocations += inside;
            out.engineAllocations += test::allocationCount() - before - inside;
            out.engineExpected += 2 * int64_t(engine.live(true));
            out.engineTriangles += graphics.trianglesDrawn();
            out.differingDrawn += engineFrame(engine, bare, taken, shown, frames[size_t(f)]);
        }
        // The bare loop replays the camera's path.
        for (int f = 0; f < kFramesPerRun; ++f) {
            if (engine.camera)
                engine.camera->setPose(cameraPath(r, f));
            const double backendSeconds = gfx::CountingFactory::secondsInside();
            b += bench::secondsOf([&] { bare.frame(graphics.d()); });
            insideB += gfx::CountingFactory::secondsInside() - backendSeconds;
            out.bareExpected += 2 * int64_t(bare.seen(bareCount));
            out.bareTriangles += graphics.trianglesDrawn();
            out.differingFrames += bareFrame(bare, taken, frames[size_t(f)]);
        }
        size_t survivors = 0;
        out.differing += differingSurvivors(engine, bare, taken, survivors);
        out.survivors += survivors;
        out.seconds.a.push_back(a / kFramesPerRun);
        out.seconds.b.push_back(b / kFramesPerRun);
        out.backend.a.push_back(insideA / kFramesPerRun);
        out.backend.b.push_back(insideB / kFramesPerRun);
    }
    return out;
}

// An effect with values the loader refuses, set on a loaded one as data that came past the
// check would: one object on it, each frame updated and drawn, timed.
bool hostileEffect(Graphics& graphics, Engine& engine, const Hostile& h)
{
    {
        MemoryStream stream(true);
        const std::vector<uint8_t> bytes = effectBytes(h);
        stream.write(bytes.data(), int32_t(bytes.size()));
        stream.setPosition(0);
        std::unique_ptr<KzParticleData> read;
        if (!bench::check(KzParticleData::readFromStream(stream, read) < 0, std::string("the loader refuses ") + h.name))
            return false;
    }
    Particle::Record& record = engine.effects.findOrCreate(h.name);
    record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
    const std::vector<uint8_t> bytes = effectBytes();
    MemoryStream stream(true);
    stream.write(bytes.data(), int32_t(bytes.size()));
    stream.setPosition(0);
    if (!bench::check(record.entry().loadHeader(&stream) && record.entry().data(), "the hostile effect loads"))
        return false;
    setHostile(*record.entry().data(), h);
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
    bench::printGoal(std::string("particles hostile effect (") + h.name + ")",
                     bench::formatSpread(s, "%.2f ms", 1e3) + " a frame", "<= 16.7 ms a frame (60 Hz)",
                     s.median <= 1.0 / 60.0);
    return true;
}

} // namespace

// One row: the objects filled for two seconds, the check of one frame's quads (standalone
// objects), then the timed runs and their checks.
void timeRow(Graphics& graphics, Engine& engine, const char* row)
{
    // Two seconds to fill the layers and grow their arrays, the camera along the timed runs' path.
    for (int f = 0; f < 120; ++f) {
        if (engine.camera)
            engine.camera->setPose(cameraPath(f / kFramesPerRun, f % kFramesPerRun));
        engine.warmUp(graphics.d());
    }
    graphics.trianglesDrawn();
    const int32_t live = engine.live();
    const int32_t seen = engine.live(true);
    const IntersectionFrustum* frustum =
        engine.camera ? static_cast<const IntersectionFrustum*>(&engine.camera->viewFrustum()) : nullptr;
    Bare bare(*engine.particles.front()->effect(), frustum);
    takeParticles(bare, engine);
    if (bench::check(bare.makeBuffer(graphics.d()), "the bare loop's buffer is made") &&
        bench::check(live >= kEmitters * kPerEmitter * 9 / 10, "about 10,000 particles live") &&
        bench::check(!engine.scene || (seen > 0 && seen < live * 9 / 10), "the scene's camera sees some and hides others (" + std::to_string(seen) + " of " + std::to_string(live) + ")") &&
        (engine.scene || sameQuads(graphics, engine, bare))) {
        const Runs runs = run(15, graphics, engine, bare);
        std::printf("%s: live particles %d, %d of them in the camera's view; triangles of the timed frames: engine "
                    "%lld, bare %lld\n",
                    row, live, seen, (long long)runs.engineTriangles, (long long)runs.bareTriangles);
        std::printf("particles that outlived a timed run: %zu, on both sides alike\n", runs.survivors);
        if (bench::check(runs.differing == 0 && runs.survivors > 0,
                         std::to_string(runs.differing) + " of the " + std::to_string(runs.survivors) +
                             " particles that outlived a timed run differ between the sides or are on one "
                             "side only") &&
            bench::check(runs.differingFrames == 0,
                         std::to_string(runs.differingFrames) + " times a particle taken at a run's start differed "
                                                                "after a timed frame from the bare loop's after the "
                                                                "same frame, or was on one side only") &&
            bench::check(runs.differingDrawn == 0,
                         std::to_string(runs.differingDrawn) + " times a shown particle's colour, animation frame, "
                                                               "size or turn after a timed frame differed from what "
                                                               "its age gives") &&
            bench::check(runs.engineTriangles == runs.engineExpected,
                         "every engine frame draws two triangles a particle it holds in view (" +
                             std::to_string(runs.engineTriangles) + " of " +
                             std::to_string(runs.engineExpected) + ")") &&
            bench::check(runs.bareTriangles == runs.bareExpected,
                         "every bare frame draws two triangles a particle it holds in view (" +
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
            bench::printGoal(row, bench::formatSpread(ratio, "%.2fx") + " bare loop", "<= 1.50x bare loop",
                             ratio.median <= 1.5);
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.1f a frame", double(runs.engineAllocations) / frames);
            bench::printGoal(std::string(row) + " allocations", figure, "0 a frame", runs.engineAllocations == 0);
        }
    }
}

int main()
{
    // The heap as the program sets it up before anything else.
    os::StartupHeap::prepare();
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        Graphics graphics;
        bench::check(graphics.ok, "the recording device and render core start");
        {
            Engine engine(graphics);
            if (graphics.ok && bench::check(engine.ok, "20 particle objects start on the effect")) {
                timeRow(graphics, engine, "particles");
                hostileEffect(graphics, engine, {"time scale 1e30", 1e30f, false});
                hostileEffect(graphics, engine, {"max 2e9, lifetime 1e30, emission 1e30", 1.0f, true});
            }
        }
        {
            Engine engine(graphics, true);
            if (graphics.ok && bench::check(engine.ok, "20 particle objects start in a scene"))
                timeRow(graphics, engine, "particles in a scene");
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
