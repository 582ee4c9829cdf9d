// The engine's CPU work per frame for 1,000 placed models of one resource with lit materials,
// a tenth of them playing a skeletal animation, placed in one scene with eight point
// lights and the scene's own camera, which hides some of them: the scene's sub-step, late
// sub-step and frame updates, each a walk of its models, and the render core's frame, whose
// render list tests the models' visibility and submits their draws. The models reach their
// scene as the engine's model host reaches it: light sets, lights, camera and visibility.
// Two rows: the card the game runs on (the OpenGL backend reports a shader-model-2 card)
// with the video settings the game's set-up gives it (detail 2) and the shader package
// attached as the engine attaches it, which skins on the card; and a fixed-function card
// (detail 0), which skins on the CPU. A point light reaches twice its radius at detail 0 and
// its radius above it, so the fixed-function row has about twice the lit models.
// The inputs move: before each frame the camera takes the next place of a path that shows and
// hides models, the lights move, change colour and one goes out and on again, and every 25th
// model walks to and fro through the lights.
// Check: the same frames are first run untimed on the recording backend, every draw
// accepted; there, after each frame, the models in view must be those the camera's volume
// meets (each element's box tested plainly), and every moving model in view must hold, for
// each lit element, the lights a plain walk of the scene's lights gives. Then, timed, on a
// device that counts the calls without passing them on: after each timed frame (outside the
// timing) every animated model's pose and skinned vertices, which models are in view, every
// element's light list, and the frame's device calls with the values they set (states,
// transforms, lights, materials, shader constants, draw arguments) must equal the untimed
// run's same frame.
// Goal: at most 2 ms of engine CPU per frame, on either card.
#include "animation/AnimationDataManager.h"
#include "animation/ModelAnimator.h"
#include "animation/KzAnimData.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "camera/SceneCamera.h"
#include "core/stream/StreamWriter.h"
#include "core/volume/Intersection.h"
#include "engine/EngineModelHost.h"
#include "engine/EngineView.h"
#include "model/KzModelDefault.h"
#include "model/MeshInstance.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelElement.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/recording/Transcript.h"
#include "platform/os/NativePath.h"
#include "platform/os/StartupHeap.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderList.h"
#include "render/RenderResourceManager.h"
#include "render/shader/ShaderSet.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"
#include "scene/Light.h"
#include "scene/LightSet.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "scene/members/SceneMemberList.h"
#include "scene/SkyDataManager.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLightData.h"
#include "scene/sky/SkyEntry.h"
#include "scene/parts/SceneMemberFactory.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/ScenePartFactory.h"
#include "scene/parts/SceneTrailPart.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "resources/manager/ResourceKinds.h"

#include "BenchReport.h"
#include "SceneText.h"
#include "BenchSession.h"
#include "CountingDevice.h"
#include "RecordingGraphics.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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
        subset.material.kind = 6; // lit by the scene's lights
        subset.material.boneCount = 2;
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

constexpr const char* kScene = "bench";
constexpr const char* kLightSet = "bench_default";
constexpr int32_t kLights = 8;

// The scene's data as the scene tool builds it from text: the models on a 40 x 25 grid and
// eight point lights over it in the scene's default light set.
bool sceneFile(std::vector<uint8_t>& out)
{
    std::ostringstream text;
    text << "name " << kScene << "\n";
    for (int32_t i = 0; i < kModels; ++i)
        text << "object crate" << i << " crate " << float(i % 40) - 20.0f << " 0 " << -float(i / 40) << "\n";
    for (int32_t i = 0; i < kLights; ++i)
        text << "light point lamp" << i << " 4 " << float(i % 4) * 10.0f - 15.0f << " 3 " << -float(i / 4) * 12.0f - 4.0f
             << " colour 1 0.8 0.6 lightset " << kLightSet << "\n";
    MemoryStream built(true);
    std::string error;
    std::vector<std::string> warnings;
    if (!bench::check(mkdata::buildScene(text.str(), ".", built, error, warnings), "the scene builds: " + error))
        return false;
    out = bytesOf(built);
    return true;
}

// The scene's sky: the default values for each of its sixteen entries.
std::vector<uint8_t> skyFile()
{
    MemoryStream file(true);
    StreamWriter out(file);
    for (int i = 0; i < 16; ++i)
        for (float v : SkyEntry{}.values)
            out.f32(v);
    return bytesOf(file);
}

// The scene's default light set, as a compiled ".ls" file holds it.
std::vector<uint8_t> lightSetFile(const std::string& name)
{
    LightSet set;
    set.name = name;
    set.exterior.colour[LightSetColours::AMBIENT] = {0.3f, 0.3f, 0.35f};
    set.exterior.colour[LightSetColours::DIFFUSE] = {0.8f, 0.75f, 0.7f};
    MemoryStream record(true), file(true);
    StreamWriter out(record);
    set.write(out);
    record.writePacked(file, true, 9);
    return bytesOf(file);
}

// The model, its animation and the light set in one package, as the game's data would hold
// them, with the shader package beside the program.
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
        std::vector<uint8_t> scene;
        ok = ok && sceneFile(scene);
        writer.add({".ms4", "", kScene, scene, 0, false});
        writer.add({".sky", "", kScene, skyFile(), 0, false});
        // The fixed pipeline asks for the set's "-ffp" variant.
        for (const std::string& name : {std::string(kLightSet), std::string(kLightSet) + "-ffp"})
            writer.add({".ls", "", name, lightSetFile(name), 0, false});
        std::error_code copied;
        std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe").parent_path() / "shaders.0035",
                                   folder / "shaders.0035", copied);
        const std::string root = os::fromNativePath(folder.string());
        ok = ok && !copied && writer.save(root + "\\data000.pak") &&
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

// The package first: the render core attaches the shader package beside its program.
struct Graphics {
    Graphics(const gfx::AdapterDescription& card) : graphics(card, bench::RecordingGraphics::kGameDefaults, counting, &package.paths) {}
    Package package;
    bench::RecordingGraphics graphics;
};

// What the models ask of their scene, answered by the scene as the engine's model host
// answers it.
class Host : public ModelHost {
public:
    Host(bench::RecordingGraphics& g, AnimationDataManager& animations, LightSetLibrary& lightSets)
        : g_(g), animations_(animations), lightSets_(lightSets)
    {
    }
    PhysicsScene* physicsScene(const Model&) override { return scene->physicsScene(); }
    bool hasModelNamed(const Model&, const char* name) const override { return scene->findModel(name) != nullptr; }
    GameObject* findObject(const Model&, const char* name) const override { return scene->findObject(name); }
    int32_t lightSetMode(const Model&) const override { return scene->lightMode(); }
    const LightSet* namedLightSet(const char* name) override { return lightSets_.request(name, true); }
    const LightSet* dynamicLightSet(const Model&, const Intersection& volume) override
    {
        return scene->applyLightSetToObject(volume, scene->lightMode());
    }
    const char* lightSetName(const LightSet& s) const override { return s.name.c_str(); }
    void lightSetColours(const LightSet& set, std::vector<MaterialColorSet>& out) const override
    {
        lightSetColourGroups(set, out);
    }
    bool collectLights(const Model&, std::vector<uint32_t>& out, const Intersection& volume,
                       const LightSet* set) override
    {
        return scene->collectLightsForObject(out, volume, set);
    }
    void collectLightsOfVolumes(const Model&, std::span<std::vector<uint32_t>* const> outs,
                                std::span<const Intersection* const> volumes, const LightSet* set) override
    {
        scene->collectLightsForObjects(outs, volumes, set);
    }
    uint32_t addLight(const Model&, const char*, const char*) override { return 0; }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return &g_.core->renderList(); }
    MeshDevice meshDevice() override { return engineMeshDevice(*g_.render, *g_.core); }
    ModelCamera* camera(const Model&) override { return dynamic_cast<SceneCamera*>(scene->activeCamera()); }
    int32_t cameraMode() const override { return 1; }
    bool cursor(float&, float&) const override { return false; }
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float, float&) override { return false; }
    bool receptorDisplay(const Model&) const override { return false; }
    bool gridDisplay(const Model&) const override { return false; }
    std::unique_ptr<ModelAnimation> createAnimation(Model& model) override
    {
        return std::make_unique<ModelAnimator>(model, animations_, nullptr);
    }
    bool registerVisibility(Model& model) override { return scene->visibility().registerObject(model); }
    void unregisterVisibility(Model& model) override { scene->visibility().unregisterObject(model); }
    bool updateVisibility(Model& model) override { return scene->visibility().updateObject(model); }
    bool elementVisible(const Model& model, int32_t element) const override
    {
        return scene->visibility().elementVisible(model.pvsIndex(), element);
    }
    void registerShadows(Model& model, bool caster, bool receiver) override
    {
        scene->registerShadowModel(makeObjectHandle(&model), caster, receiver);
    }
    void unregisterShadows(Model& model) override { scene->unregisterShadowModel(makeObjectHandle(&model)); }

    Scene* scene = nullptr;

private:
    bench::RecordingGraphics& g_;
    AnimationDataManager& animations_;
    LightSetLibrary& lightSets_;
};

// The scene's members: the bench's models and lights.
class Members : public SceneMemberFactory {
public:
    Members(ModelHost& host, ModelDataManager& models, LightDataManager& lights)
        : host_(host), models_(models), lights_(lights)
    {
    }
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
    GameObject* createLight(Scene& scene, const char* dataName, const char* name) override
    {
        return Light::createInScene(false, lights_.findOrCreate(dataName ? dataName : ""), scene, name);
    }
    bool splitDialogName(const char*, std::string&, std::string&) override { return false; }
    GameObject* createDialog(Scene&, const char*, const char*) override { return nullptr; }
    GameObject* createGrid(Scene&, const char*) override { return nullptr; }

private:
    ModelHost& host_;
    ModelDataManager& models_;
    LightDataManager& lights_;
};

// The scene's camera is the game's; it has no other parts.
class Parts : public ScenePartFactory {
public:
    std::unique_ptr<SceneCameraPart> createCamera(Scene& scene, const char* name) override
    {
        return std::make_unique<SceneCamera>(scene, name);
    }
    std::unique_ptr<SceneTrailPart> createTrail(Scene&) override { return nullptr; }
    std::unique_ptr<SceneTriggersPart> createTriggers(Scene&) override { return nullptr; }
    std::unique_ptr<SceneWaypointsPart> createWaypoints(Scene&) override { return nullptr; }
    std::unique_ptr<SceneActionsPart> createActions(Scene&) override { return nullptr; }
};

constexpr int32_t kMovedEvery = 25; // models that walk: place 3, 28, 53, ...
constexpr int32_t kMovedFirst = 3;

bool walks(size_t place)
{
    return int32_t(place) % kMovedEvery == kMovedFirst;
}

// The camera's path: it stands before the models, which stand on a 40 x 25 grid, off to one
// side and turned a little towards them, so the left end of the nearer rows is outside its
// view; frame by frame it slides along the rows and turns, showing some models and hiding
// others.
Pose cameraPose(int frame)
{
    Pose pose;
    const float f = float(frame);
    const float turn = 0.35f - 0.01f * f; // about y, towards -x
    pose.rotation.row[0] = {std::cos(turn), 0.0f, -std::sin(turn)};
    pose.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    pose.rotation.row[2] = {std::sin(turn), 0.0f, std::cos(turn)};
    pose.translation = {8.0f - 0.2f * f, 4.0f, 12.0f + 0.05f * f};
    return pose;
}

struct World {
    explicit World(Graphics& made) : graphics(made.graphics), package(made.package)
    {
        bench::RecordingGraphics& g = graphics;
        ObjectRepository::setCurrent(&repository);
        PhysicsSystem::setCurrent(&physics);
        KzLight::setDetailsLevel(g.details);
        ModelServices services;
        services.device = [&g] { return engineMeshDevice(*g.render, *g.core); };
        models = std::make_unique<ModelDataManager>(package.context, std::move(services));
        slot = std::make_unique<RenderResourceManagerOf<ModelDataManager>>(*models);
        g.core->setResourceManager(RenderResourceSlot::Model, slot.get());
        members = std::make_unique<Members>(host, *models, lights);
        context.members = members.get();
        context.parts = &parts;
        context.lightSets = &lightSets;
        context.session = &package.session;
        context.cameraMode = [] { return 1; };
        context.cameraCommandsPlaying = [] { return false; };
        context.waterReflection = [] { return false; };
        context.skyData = &skies;
        KzSceneDataInstance::setLightManager(&lights);
        // Made, initialised and pushed as the session loads a scene.
        scene.reset(Scene::create(scenes.findOrCreate(kScene), context));
        host.scene = scene.get();
        g.core->setViewSource([this] {
            FrameView view;
            view.scene = scene.get();
            view.cameraMode = 1;
            view.hasCamera = scene->activeCamera() != nullptr;
            view.shadowTexture = &scene->shadows().texture();
            return view;
        });
        // The shaders see the scene camera's matrices, as the engine hands them on.
        if (ShaderSet* shaders = g.core->shaders())
            shaders->setFrameInputs([this] { return cameraShaderInputs(scene->activeCamera(), 0.0f); });
        ok = package.ok && g.ok && scene && lightSets.initialize() && skies.initialize() && scene->initialize(Pose{}) &&
            scene->push() && animate();
        for (size_t i = 0; scene && i < scene->lights().size(); ++i)
            if (auto* light = dynamic_cast<Light*>(scene->lights().at(i))) {
                lamps.push_back(light);
                lampStart.push_back(light->worldPose());
            }
        for (Model* model : placed)
            placedStart.push_back(model->pose());
        ok = ok && lamps.size() == size_t(kLights);
        follow(0);
    }
    ~World()
    {
        if (ShaderSet* shaders = graphics.core->shaders())
            shaders->setFrameInputs({});
        if (scene)
            scene->release();
        graphics.core->setViewSource({});
        scene.reset();
        placed.clear();
        graphics.core->setResourceManager(RenderResourceSlot::Model, nullptr);
        models.reset();
        KzSceneDataInstance::setLightManager(nullptr);
        physics.releaseModels();
        physics.releaseSdk();
        PhysicsSystem::setCurrent(nullptr);
        ObjectRepository::setCurrent(nullptr);
    }
    // A tenth of the models play their walk; the render core makes the device objects.
    bool animate()
    {
        for (GameObject* object : scene->models().objects())
            placed.push_back(static_cast<Model*>(object));
        for (size_t i = 0; i < placed.size(); i += kAnimatedEvery)
            if (!placed[i]->animation() ||
                placed[i]->animation()->playSequence("[walk x1000]", ModelAnimation::BODY, false) !=
                    ModelAnimation::Play::Played)
                return false;
        return placed.size() == size_t(kModels) && graphics.core->allocateAll(0);
    }
    // The path's inputs of a frame, as scripts and links would set them: the camera's place,
    // the lights' places and colours (the last goes out every other five frames) and the
    // walking models' places.
    void follow(int frame)
    {
        const float f = float(frame);
        if (auto* camera = dynamic_cast<SceneCamera*>(scene->activeCamera()))
            camera->setPose(cameraPose(frame));
        for (size_t i = 0; i < lamps.size(); ++i) {
            Pose pose = lampStart[i];
            const float phase = 0.2f * f + float(i);
            pose.translation = pose.translation + Vector3{2.5f * std::sin(phase), 0.0f, 2.5f * std::cos(phase)};
            lamps[i]->setPose(pose);
            lamps[i]->diffuseScale = 0.75f + 0.25f * std::sin(0.3f * f + float(i));
        }
        if ((frame / 5) % 2 == 1)
            lamps.back()->hide();
        else
            lamps.back()->show();
        for (size_t i = 0; i < placed.size(); ++i)
            if (walks(i)) {
                Pose pose = placedStart[i];
                pose.translation.x += 3.0f * std::sin(0.15f * f + float(i));
                placed[i]->moveToPose(pose);
            }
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

    bench::RecordingGraphics& graphics;
    Package& package;
    ObjectRepository repository;
    PhysicsSystem physics{package.db, package.context};
    std::unique_ptr<ModelDataManager> models;
    std::unique_ptr<RenderResourceManagerOf<ModelDataManager>> slot;
    LightDataManager lights{resourceKind(RK_LIGHT), package.context};
    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), package.context};
    SkyDataManager skies{package.db, package.context};
    LightSetLibrary lightSets{package.db, [this] { return graphics.details; }};
    AnimationDataManager animations{package.context};
    Host host{graphics, animations, lightSets};
    std::unique_ptr<Members> members;
    Parts parts;
    SceneContext context;
    std::unique_ptr<Scene> scene;
    std::vector<Model*> placed; // the scene's models, in the order made
    std::vector<Pose> placedStart;
    std::vector<Light*> lamps; // the scene's lights, in list order
    std::vector<Pose> lampStart;
    double time = 0.0;
    bool ok = false;
};

// FNV-1a over bytes.
uint64_t hashBytes(uint64_t h, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// What a frame left: every animated model's pose, bone matrices and skinned vertices, which
// models are in the camera's view, every element's light list, and the device's tally of the
// frame's calls with a digest of the values they set.
struct FrameResult {
    uint64_t animated = 0xcbf29ce484222325ull;
    uint64_t inView = 0xcbf29ce484222325ull;
    uint64_t lights = 0xcbf29ce484222325ull;
    uint64_t walkerLights = 0xcbf29ce484222325ull; // the walking models' part of lights
    int32_t inViewCount = 0;
    int32_t lit = 0; // models a scene light reaches
    gfx::CountingFactory::Tally tally;
    uint64_t values = 0;
    bool operator==(const FrameResult&) const = default;
};

FrameResult resultOf(World& w)
{
    FrameResult r;
    r.tally = gfx::CountingFactory::takeTally();
    r.values = gfx::CountingFactory::takeValues();
    for (size_t i = 0; i < w.placed.size(); ++i) {
        Model& m = *w.placed[i];
        const uint32_t place = uint32_t(i);
        if (m.flags() & Model::kDrawn) {
            ++r.inViewCount;
            r.inView = hashBytes(r.inView, &place, sizeof place);
        }
        bool lit = false;
        for (const auto& e : m.elements()) {
            lit = lit || !e->lightHandles.empty();
            const uint32_t count = uint32_t(e->lightHandles.size());
            r.lights = hashBytes(r.lights, &count, sizeof count);
            r.lights = hashBytes(r.lights, e->lightHandles.data(), e->lightHandles.size() * sizeof(uint32_t));
            if (walks(i))
                r.walkerLights =
                    hashBytes(r.walkerLights, e->lightHandles.data(), e->lightHandles.size() * sizeof(uint32_t));
        }
        r.lit += lit;
        if (i % kAnimatedEvery != 0)
            continue;
        r.animated = hashBytes(r.animated, &m.pose(), sizeof(Pose));
        for (const AnimationBone& bone : m.skeleton().bones())
            r.animated = hashBytes(r.animated, &bone.matrix, sizeof bone.matrix);
        for (const auto& e : m.elements())
            if (e->instance)
                for (const auto& stream : e->instance->streams)
                    if (stream)
                        r.animated = hashBytes(r.animated, stream->data(), size_t(stream->byteSize()));
    }
    return r;
}

// The plain answers the untimed frames are held to. A model is in view when the camera's
// volume meets one of its shown elements' boxes within the near-object distance (and the
// scene's areas show the element).
bool plainlyInView(World& w, Model& m)
{
    const auto* camera = dynamic_cast<SceneCamera*>(w.scene->activeCamera());
    if (!camera || !(m.flags() & Model::kVisible))
        return false;
    for (const auto& e : m.elements())
        if ((e->flags & ModelElement::kShown) &&
            (m.pvsIndex() < 0 || w.scene->visibility().elementVisible(m.pvsIndex(), e->index)) &&
            camera->isWithinDistance(e->box) && camera->inViewVolume(e->box))
            return true;
    return false;
}

// The lights of the scene, in list order, that are alive, shown, pushed and made ready, shine
// for the set and whose volume (when they have one) meets the element's box; at most seven.
std::vector<uint32_t> plainLights(World& w, const Intersection& box, const LightSet* set)
{
    constexpr uint32_t kUsable = Light::kAlive | Light::kShown | Light::kPushed | Light::kReady;
    std::vector<uint32_t> out;
    SceneMemberList& lights = w.scene->lights();
    for (size_t i = 0; set && i < lights.size() && out.size() < 7; ++i) {
        auto* light = dynamic_cast<Light*>(lights.at(i));
        if (light && (light->lightFlags() & kUsable) == kUsable && light->currentLightSet() == set &&
            (!light->filterVolume() || light->filterVolume()->intersects(box)))
            out.push_back(lights.handle(i));
    }
    return out;
}

// Models whose view or lights differ from the plain answers; `collecting` tells, by place,
// which walking models were in view when the frame's update collected their lights.
struct PlainCheck {
    int32_t viewDiffers = 0;
    int32_t lightsDiffer = 0;
    int32_t lightsChecked = 0;
};

PlainCheck plainCheck(World& w, const std::vector<bool>& collecting)
{
    PlainCheck c;
    for (size_t i = 0; i < w.placed.size(); ++i) {
        Model& m = *w.placed[i];
        c.viewDiffers += plainlyInView(w, m) != ((m.flags() & Model::kDrawn) != 0);
        if (!collecting[i])
            continue;
        bool differs = false;
        for (const auto& e : m.elements())
            if (e->flags & ModelElement::kLitMaterials)
                differs = differs || plainLights(w, e->box, m.lightSet()) != e->lightHandles;
        c.lightsDiffer += differs;
        ++c.lightsChecked;
    }
    return c;
}

// The walking models in view before a frame: the frame's update collects their lights.
std::vector<bool> collectingOf(World& w)
{
    std::vector<bool> out(w.placed.size());
    for (size_t i = 0; i < w.placed.size(); ++i)
        out[i] = walks(i) && (w.placed[i]->flags() & Model::kInView);
    return out;
}

// Draws in the transcript since it was cleared, and those the backend refused; clears it.
void takeDraws(gfx::Transcript& transcript, size_t& draws, size_t& refused)
{
    for (const std::string& line : transcript.lines())
        if (line.rfind("draw", 0) == 0) {
            ++draws;
            refused += line.find("-> OK") == std::string::npos;
        }
    transcript.clear();
}

constexpr int kWarmFrames = 10;
constexpr int kTimedFrames = 30;

// The frames run untimed on the recording backend: what each of the timed frames must leave.
bool untimedRun(const gfx::AdapterDescription& card, std::vector<FrameResult>& out)
{
    gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
    Graphics graphics(card);
    World world(graphics);
    if (!bench::check(world.ok, "1,000 models and eight lights are placed and a tenth of the models play their walk"))
        return false;
    gfx::Transcript& transcript = graphics.graphics.transcript();
    gfx::CountingFactory::recordValues(true);
    size_t draws = 0, refused = 0;
    PlainCheck plain;
    int32_t viewFrames = 0, lightFrames = 0;
    for (int f = 0; f < kWarmFrames + kTimedFrames; ++f) {
        world.follow(f);
        const std::vector<bool> collecting = collectingOf(world);
        world.frame();
        takeDraws(transcript, draws, refused);
        const FrameResult r = resultOf(world);
        const PlainCheck c = plainCheck(world, collecting);
        viewFrames += c.viewDiffers != 0;
        lightFrames += c.lightsDiffer != 0;
        plain.viewDiffers += c.viewDiffers;
        plain.lightsDiffer += c.lightsDiffer;
        plain.lightsChecked += c.lightsChecked;
        if (f >= kWarmFrames)
            out.push_back(r);
    }
    gfx::CountingFactory::recordValues(false);
    const FrameResult& first = out.front();
    const FrameResult& last = out.back();
    std::printf("a frame: %llu device calls, %llu draws, %llu primitives; %d of %d models in view, %d lit by the "
                "scene's lights\n",
                static_cast<unsigned long long>(last.tally.calls), static_cast<unsigned long long>(last.tally.draws),
                static_cast<unsigned long long>(last.tally.primitives), last.inViewCount, kModels, last.lit);
    return bench::check(refused == 0 && draws > 0, std::to_string(refused) + " of " + std::to_string(draws) +
                                                       " draws of the untimed frames refused") &&
        bench::check(last.inViewCount > 0 && last.inViewCount < kModels, "the camera sees some models and hides others") &&
        bench::check(first.inView != last.inView, "the camera's path changes which models are in view") &&
        bench::check(plain.viewDiffers == 0, std::to_string(plain.viewDiffers) + " answers in " +
                                                 std::to_string(viewFrames) +
                                                 " untimed frames differ from the camera's volume met plainly") &&
        bench::check(last.lit > 0, "the scene's lights reach models") &&
        bench::check(first.walkerLights != last.walkerLights, "the walking models' lights change on the path") &&
        bench::check(plain.lightsChecked > 0 && plain.lightsDiffer == 0,
                     std::to_string(plain.lightsDiffer) + " of " + std::to_string(plain.lightsChecked) +
                         " light lists of walking models in view, in " + std::to_string(lightFrames) +
                         " untimed frames, differ from a plain walk of the scene's lights") &&
        bench::check(first.animated != last.animated, "the animated models move");
}

// The same frames timed, each compared afterwards with the untimed run's.
void timedRun(const gfx::AdapterDescription& card, const char* row)
{
    std::vector<FrameResult> untimed;
    if (!untimedRun(card, untimed))
        return;
    gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
    Graphics graphics(card);
    World world(graphics);
    if (!bench::check(world.ok, "the timed world is made as the untimed one"))
        return;
    for (int f = 0; f < kWarmFrames; ++f) {
        world.follow(f);
        world.frame();
    }
    graphics.graphics.transcript().clear();
    gfx::CountingFactory::takeTally();
    gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Tallied);
    gfx::CountingFactory::recordValues(true);
    std::vector<double> seconds;
    size_t differing = 0, first = 0;
    for (int f = 0; f < kTimedFrames; ++f) {
        world.follow(kWarmFrames + f);
        seconds.push_back(bench::secondsOf([&] { world.frame(); }));
        const bool same = resultOf(world) == untimed[size_t(f)];
        if (!same && differing++ == 0)
            first = size_t(f);
    }
    gfx::CountingFactory::recordValues(false);
    gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
    if (!bench::check(differing == 0, std::string(row) + ": " + std::to_string(differing) + " of " +
                                          std::to_string(kTimedFrames) +
                                          " timed frames left other poses, skinned vertices, models in view, "
                                          "element lights or device calls and values than the untimed run (the "
                                          "first: frame " +
                                          std::to_string(first) + ")"))
        return;
    const bench::Spread e = bench::spreadOf(seconds);
    bench::printGoal(std::string("models 1000 (100 animated) ") + row, bench::formatSpread(e, "%.3f ms", 1e3) + " a frame",
                     "<= 2 ms a frame", e.median <= 0.002);
}

} // namespace
int main()
{
    // The heap as the program sets it up before anything else.
    os::StartupHeap::prepare();
    Log quiet;
    Log::setCurrent(&quiet);
    timedRun(gfx::AdapterDescription::shaderModel2Card(), "shader-model-2 card, detail 2");
    timedRun(gfx::AdapterDescription::fixedFunctionCard(), "fixed-function card, detail 0");
    const int status = bench::exitCode();
    if (status != 0 || std::getenv("QM_BENCH_LOG"))
        for (const LogRecord& r : quiet.records())
            std::printf("log: %s\n", r.text.c_str());
    Log::setCurrent(nullptr);
    return status;
}
