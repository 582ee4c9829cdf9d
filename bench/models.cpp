// The engine's CPU work per frame for 1,000 placed models of one resource on the recording
// backend (a fixed-function card at detail 0, which draws without a shader package), a tenth
// of them playing a skeletal animation (skinned on the CPU), placed in one scene: the scene's
// sub-step, late sub-step and frame updates, each a walk of its models; then the render
// core's frame, whose render list tests the models' visibility and submits their draws.
// Check: every frame, timed ones too, issues one indexed draw per model element, and the
// animated models' skinned vertices move. The time inside the recording backend's device
// calls is measured apart and taken off.
// Goal: at most 2 ms of engine CPU per frame.
#include "animation/AnimationDataManager.h"
#include "animation/ModelAnimator.h"
#include "animation/KzAnimData.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "core/volume/Intersection.h"
#include "engine/EngineModelHost.h"
#include "model/KzModelDefault.h"
#include "model/MeshInstance.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelElement.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "objects/ObjectRepository.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/recording/Transcript.h"
#include "platform/os/NativePath.h"
#include "platform/os/StartupHeap.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderList.h"
#include "render/RenderResourceManager.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"
#include "scene/LightSet.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "scene/parts/SceneMemberFactory.h"

#include "BenchReport.h"
#include "BenchSession.h"
#include "CountingDevice.h"
#include "RecordingGraphics.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kModels = 1000;
constexpr int32_t kAnimatedEvery = 10;
constexpr int32_t kBones = 8;
constexpr uint32_t kVertices = 96;
constexpr uint32_t kAnimFrames = 30;
constexpr double kStep = 1.0 / 60.0;

std::string boneName(int32_t b)
{
    return "bone" + std::to_string(b);
}

// Two elements: a weighted body over eight bones and a lid on the first bone.
std::unique_ptr<KzModelDefault> crate()
{
    auto model = std::make_unique<KzModelDefault>();
    for (const char* name : {"body", "lid"}) {
        auto element = std::make_unique<KzModelElement>();
        element->name = name;
        KzMesh& level = element->levels[0];
        auto stream = KzMeshStream::create(5, kVertices); // position, normal, uv, indices, weights
        for (uint32_t v = 0; v < kVertices; ++v) {
            const float p[3] = {float(v % 4) * 0.25f - 0.5f, float(v / 16) * 0.2f, float((v / 4) % 4) * 0.25f - 0.5f};
            const float n[3] = {0.0f, 1.0f, 0.0f};
            const float uv[2] = {p[0] + 0.5f, p[2] + 0.5f};
            const uint8_t b[4] = {uint8_t(v % kBones), uint8_t((v + 1) % kBones), 0, 0};
            const float w[4] = {0.75f, 0.25f, 0.0f, 0.0f};
            stream->set(v, VertexComponent::Position, p);
            stream->set(v, VertexComponent::Normal, n);
            stream->set(v, VertexComponent::TexCoord0, uv);
            stream->set(v, VertexComponent::BlendIndices, b);
            stream->set(v, VertexComponent::BlendWeights, w);
        }
        MeshSubset subset;
        subset.vertexCount = kVertices;
        for (uint32_t i = 0; i + 2 < kVertices; ++i)
            level.indices.insert(level.indices.end(), {i, i + 1, i + 2});
        subset.indexCount = uint32_t(level.indices.size());
        subset.primitiveCount = subset.indexCount / 3;
        subset.bounds.halfExtents = {0.5f, 0.6f, 0.5f};
        level.subsets.push_back(subset);
        level.streams.push_back(std::move(stream));
        level.bounds.halfExtents = {0.5f, 0.6f, 0.5f};
        level.meshTransform.translation = {0.0f, 0.6f, 0.0f};
        for (int32_t b = 0; b < kBones; ++b) {
            MeshBone bone;
            bone.name = boneName(b);
            bone.paletteSlot = uint32_t(b + 1);
            level.bones.push_back(bone);
        }
        model->elements.push_back(std::move(element));
    }
    return model;
}

// Every bone turns about y over the frames.
std::vector<uint8_t> walk()
{
    KzAnimData data;
    data.frameCount = kAnimFrames;
    data.flags = KzAnimData::LOOP;
    for (int32_t b = 0; b < kBones; ++b) {
        AnimationTrack track;
        track.boneName = boneName(b);
        track.rangeEnd = int32_t(kAnimFrames) - 1;
        const auto channel = [&](AnimationTrack::Channel c, auto value) {
            const int32_t first = int32_t(data.values.size());
            for (uint32_t f = 0; f < kAnimFrames; ++f)
                data.values.push_back(value(float(f)));
            track.channels[c] = {0, first, int32_t(data.values.size()) - 1};
        };
        channel(AnimationTrack::RY, [&](float f) { return std::sin(0.1f * f + 0.2f * float(b)); });
        channel(AnimationTrack::RW, [&](float f) { return std::cos(0.1f * f + 0.2f * float(b)); });
        data.tracks.push_back(track);
    }
    MemoryStream out(true);
    data.write(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// The model and its animation in one package, as the game's data would hold them.
struct Package {
    Package() : folder(std::filesystem::temp_directory_path() / ("qm-bench-models-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "data.txt") << "[data#.pak]\n.mh4 >> models\n.mkz >> models\n.ani4 >> anims\n";
        MemoryStream header(true), data(true);
        auto model = crate();
        ok = writeModelHeader(header, *model) >= 0 && model->write(data, false) >= 0;
        model->release(0);
        PackageWriter writer(0, 0);
        writer.add({".mh4", "", "crate", bytesOf(header), 0, false});
        writer.add({".mkz", "", "crate", bytesOf(data), 0, false});
        writer.add({".ani4", "", "walk", walk(), 0, false});
        const std::string root = os::fromNativePath(folder.string());
        ok = ok && writer.save(root + "\\data000.pak") &&
            paths.setupFor(root + "\\game.exe", root + "\\appdata") == AppPaths::kLaunchMode && db.build();
    }
    ~Package() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    bench::BenchSession session;
    ResourceContext context{db, clocks, session};
    bool ok = false;
};

std::unique_ptr<gfx::DeviceFactory> counting(std::unique_ptr<gfx::DeviceFactory> factory)
{
    return std::make_unique<gfx::CountingFactory>(std::move(factory));
}

// The fixed-function card draws without a shader package: detail 0, its passes. The
// backend's calls are timed apart.
struct Graphics : bench::RecordingGraphics {
    Graphics() : RecordingGraphics(gfx::AdapterDescription::fixedFunctionCard(), 0, counting) {}
};

// A camera 30 units in front of the models, which stand on a 40 x 25 grid before it.
class Camera : public ModelCamera {
public:
    Vector3 position() const override { return {0.0f, 5.0f, 30.0f}; }
    Vector3 direction() const override { return {0.0f, 0.0f, -1.0f}; }
    bool isWithinDistance(const Intersection& volume) const override
    {
        return length(volume.matrix().translation - position()) - volume.radius() < 3000.0f;
    }
    bool inViewVolume(const Intersection& volume) const override
    {
        return volume.matrix().translation.z - volume.radius() < 30.0f;
    }
    Vector3 projectToScreen(const Vector3& point) const override
    {
        const float depth = 30.0f - point.z;
        return {512.0f + 512.0f * point.x / depth, 384.0f - 384.0f * (point.y - 5.0f) / depth, depth};
    }
    float actionRange() const override { return 2.0f; }
    float viewVolumeParameter() const override { return 0.0f; }
    void setViewVolume(float, float) override {}
    void updateViewVolume() override {}
    void testActionPoint(Model&, int32_t) override {}
};

class Host : public ModelHost {
public:
    Host(Graphics& g, AnimationDataManager& animations) : g_(g), animations_(animations) { set.name = "bench"; }
    bool hasModelNamed(const Model&, const char*) const override { return false; }
    GameObject* findObject(const Model&, const char*) const override { return nullptr; }
    int32_t lightSetMode(const Model&) const override { return 1; }
    const LightSet* namedLightSet(const char*) override { return &set; }
    const LightSet* dynamicLightSet(const Model&, const Intersection&) override { return &set; }
    const char* lightSetName(const LightSet& s) const override { return s.name.c_str(); }
    bool collectLights(const Model&, std::vector<uint32_t>& out, const Intersection&, const LightSet*) override
    {
        out.clear();
        return false;
    }
    uint32_t addLight(const Model&, const char*, const char*) override { return 0; }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return &g_.core->renderList(); }
    MeshDevice meshDevice() override { return engineMeshDevice(*g_.render, *g_.core); }
    ModelCamera* camera(const Model&) override { return &view; }
    int32_t cameraMode() const override { return 1; }
    bool cursor(float&, float&) const override { return false; }
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float, float&) override { return false; }
    bool receptorDisplay(const Model&) const override { return false; }
    bool gridDisplay(const Model&) const override { return false; }
    std::unique_ptr<ModelAnimation> createAnimation(Model& model) override
    {
        return std::make_unique<ModelAnimator>(model, animations_, nullptr);
    }

    Camera view;
    LightSet set;

private:
    Graphics& g_;
    AnimationDataManager& animations_;
};

// The scene's members: the bench's models only.
class Members : public SceneMemberFactory {
public:
    Members(ModelHost& host, ModelDataManager& models) : host_(host), models_(models) {}
    GameObject* createModel(Scene& scene, const char* dataName, const char* name) override
    {
        return Model::createModel(host_, scene.id(), models_.findOrCreate(dataName), name);
    }
    bool initializeModel(GameObject& model, const Pose& pose, uint32_t flag) override
    {
        return static_cast<Model&>(model).create(pose, flag);
    }
    void applyModelProperty(GameObject&, const ModelProperty&) override {}
    void applyModelLightSet(GameObject&, const LightSet&) override {}
    GameObject* createSprite(Scene&, const char*, const char*) override { return nullptr; }
    bool initializeSprite(GameObject&, const Pose&) override { return false; }
    GameObject* createParticle(Scene&, const char*, const char*) override { return nullptr; }
    bool initializeParticle(GameObject&, const Pose&, const Vector3&) override { return false; }
    GameObject* createLight(Scene&, const char*, const char*) override { return nullptr; }
    bool splitDialogName(const char*, std::string&, std::string&) override { return false; }
    GameObject* createDialog(Scene&, const char*, const char*) override { return nullptr; }
    GameObject* createGrid(Scene&, const char*) override { return nullptr; }

private:
    ModelHost& host_;
    ModelDataManager& models_;
};

struct World {
    explicit World(Graphics& g) : graphics(g)
    {
        ObjectRepository::setCurrent(&repository);
        ModelServices services;
        services.device = [&g] { return engineMeshDevice(*g.render, *g.core); };
        models = std::make_unique<ModelDataManager>(package.context, std::move(services));
        slot = std::make_unique<RenderResourceManagerOf<ModelDataManager>>(*models);
        g.core->setResourceManager(RenderResourceSlot::Model, slot.get());
        members = std::make_unique<Members>(host, *models);
        context.members = members.get();
        scene = std::make_unique<Scene>("bench", nullptr, &context);
        g.core->setViewSource([this] {
            FrameView view;
            view.scene = scene.get();
            view.hasCamera = true;
            return view;
        });
        ok = package.ok && scene->push() && place();
    }
    ~World()
    {
        scene->release();
        graphics.core->setViewSource({});
        scene.reset();
        placed.clear();
        graphics.core->setResourceManager(RenderResourceSlot::Model, nullptr);
        models.reset();
        ObjectRepository::setCurrent(nullptr);
    }
    // The scene pushes each model as it makes it.
    bool place()
    {
        for (int32_t i = 0; i < kModels; ++i) {
            const std::string name = "crate" + std::to_string(i);
            Pose pose;
            pose.translation = {float(i % 40) - 20.0f, 0.0f, -float(i / 40)};
            auto* m = static_cast<Model*>(scene->createModel("crate", name.c_str(), pose, nullptr, 0));
            if (!m)
                return false;
            placed.push_back(m);
            if (i % kAnimatedEvery == 0 &&
                (!m->animation() || m->animation()->playSequence("[walk x1000]", ModelAnimation::BODY, false) !=
                                        ModelAnimation::Play::Played))
                return false;
        }
        return graphics.core->allocateAll(0);
    }
    // The engine's part of one frame: the scene's updates, then the render core's frame. Out of
    // line, so a profiler can collect it alone.
    [[gnu::noinline]] void frame()
    {
        FrameTimeStep step;
        step.game.step = step.world.step = step.real.step = kStep;
        step.game.time = step.world.time = step.real.time = time += kStep;
        scene->subStepUpdate(step, 0);
        scene->subStepLateUpdate(step, 0);
        scene->frameUpdate(step, 0);
        graphics.core->renderFrame();
        graphics.render->endSceneAndPresent();
    }

    Graphics& graphics;
    Package package;
    ObjectRepository repository;
    std::unique_ptr<ModelDataManager> models;
    std::unique_ptr<RenderResourceManagerOf<ModelDataManager>> slot;
    AnimationDataManager animations{package.context};
    Host host{graphics, animations};
    std::unique_ptr<Members> members;
    SceneContext context;
    std::unique_ptr<Scene> scene;
    std::vector<Model*> placed; // the scene's models, in the order made
    double time = 0.0;
    bool ok = false;
};

size_t countCalls(const gfx::Transcript& transcript, const char* name)
{
    size_t n = 0;
    for (const std::string& line : transcript.lines())
        n += line.rfind(name, 0) == 0 && line.find("-> OK") != std::string::npos;
    return n;
}

// A skinned position of the first animated model, to see that its animation moves it.
float skinnedX(World& w)
{
    for (const auto& e : w.placed[0]->elements())
        if (e->instance && !e->instance->streams.empty() && e->instance->streams[0]) {
            float p[3] = {0, 0, 0};
            e->instance->streams[0]->get(5, VertexComponent::Position, p);
            return p[0];
        }
    return NAN;
}

} // namespace

int main()
{
    // The heap as the program sets it up before anything else.
    os::StartupHeap::prepare();
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        Graphics graphics;
        World world(graphics);
        gfx::Transcript& transcript = graphics.transcript();
        if (bench::check(graphics.ok, "the recording device and render core start") &&
            bench::check(world.ok, "1,000 models are placed and a tenth play their walk")) {
            for (int f = 0; f < 10; ++f)
                world.frame();
            const float before = skinnedX(world);
            transcript.clear();
            world.frame();
            const size_t draws = countCalls(transcript, "drawIndexedPrimitive");
            const size_t calls = transcript.lines().size();
            std::printf("a frame: %zu indexed draws, %zu graphics calls\n", draws, calls);
            const float after = skinnedX(world);
            if (bench::check(draws == size_t(kModels) * 2, "a frame draws both elements of every model (" +
                                                               std::to_string(draws) + " draws)") &&
                bench::check(std::isfinite(before) && before != after, "the animated models' skinned vertices move")) {
                // Each frame timed whole and inside the backend's calls; the engine's part is the rest.
                // Timing a call costs two clock reads of its own: the part of that cost outside the
                // timed span would count as the engine's, the part inside as the backend's, so
                // both are measured on empty calls and taken off by the number of calls timed.
                const gfx::CountingFactory::BracketCost bracket = gfx::CountingFactory::bracketCost();
                std::vector<double> frames, backend, engine, untimed;
                size_t fewest = draws, most = draws;
                uint64_t timedCalls = 0;
                for (int r = 0; r < 15; ++r) {
                    transcript.clear();
                    const double inside = gfx::CountingFactory::secondsInside();
                    const uint64_t called = gfx::CountingFactory::callsInside();
                    frames.push_back(bench::secondsOf([&] { world.frame(); }));
                    const double span = gfx::CountingFactory::secondsInside() - inside;
                    timedCalls = gfx::CountingFactory::callsInside() - called;
                    backend.push_back(span - double(timedCalls) * bracket.inside);
                    untimed.push_back(frames.back() - span);
                    engine.push_back(untimed.back() - double(timedCalls) * bracket.outside);
                    const size_t n = countCalls(transcript, "drawIndexedPrimitive");
                    fewest = std::min(fewest, n);
                    most = std::max(most, n);
                }
                transcript.clear();
                const bench::Spread e = bench::spreadOf(engine);
                std::printf("per frame: whole %s ms, inside the recording backend's calls %s ms (%zu calls)\n",
                            bench::formatSpread(bench::spreadOf(frames), "%.3f", 1e3).c_str(),
                            bench::formatSpread(bench::spreadOf(backend), "%.3f", 1e3).c_str(), calls);
                std::printf("timing a backend call costs %.0f ns by itself, %.0f ns of it outside the timed span; "
                            "%llu calls timed a frame; the rest of the frame before taking that off %s ms\n",
                            (bracket.inside + bracket.outside) * 1e9, bracket.outside * 1e9,
                            static_cast<unsigned long long>(timedCalls),
                            bench::formatSpread(bench::spreadOf(untimed), "%.3f", 1e3).c_str());
                if (bench::check(fewest == draws && most == draws, "every timed frame draws both elements of every model"))
                    bench::printGoal("models 1000 (100 animated)", bench::formatSpread(e, "%.3f ms", 1e3) + " a frame",
                                     "<= 2 ms a frame", e.median <= 0.002);
            }
        }
        status = bench::exitCode();
        if (status != 0)
            for (const LogRecord& r : quiet.records())
                std::printf("log: %s\n", r.text.c_str());
    }
    Log::setCurrent(nullptr);
    return status;
}
