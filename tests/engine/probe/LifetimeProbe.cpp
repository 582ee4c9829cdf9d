// The program with one test-only script class, "LifetimeProbe" (the global "probe"):
// it makes a scene and a sound-like object in the object repository, releases the
// scene, saves and loads the engine state and plays a movie into a texture, so that a
// script can hold objects across their release and release them from their handlers;
// it also takes the graphics device away, so that scripts see it re-created.
#include "audio/MovieBinkData.h"
#include "control/ControllerTargetWaypoint.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "engine/EngineCore.h"
#include "engine/EngineMovies.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"
#include "model/Model.h"
#include "pathfind/Grid.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsSystem.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/Sdk.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/particle/Particle.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"

#include <luabind/luabind.hpp>

extern "C" const long long qmBuildTime = 0;

namespace qm {
namespace {

// Stands for the sounds, models and other objects scripts will hold.
class ProbeSound : public GameObject, public ScriptReferable<ProbeSound> {
public:
    static constexpr const char* kClassName = "ProbeSound";

    explicit ProbeSound(std::string_view name) : GameObject(name) {}
    ~ProbeSound() override { releaseScriptHandle(); }

    GameObjectKind kind() const override { return GO_SOUND; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}
};

class LifetimeProbe : public ScriptReferable<LifetimeProbe> {
public:
    static constexpr const char* kClassName = "LifetimeProbe";
    explicit LifetimeProbe(EngineCore& engine) : engine(engine) {}

    EngineCore& engine;
    MemoryStream saved;
    int32_t sceneId = 0;
    std::unique_ptr<TextureHandle> movieTexture;
    std::vector<std::unique_ptr<KzPose_Instance>> waypoints;
};

// The scene stays in the repository until a game load releases every object.
TimerCore* makeScene(LifetimeProbe& probe, const char* name)
{
    auto* scene = new Scene(name, probe.engine.scriptHost.get());
    probe.sceneId = scene->id();
    return &scene->timers();
}

// What releasing a scene does: its timers and sounds go, then the scene itself.
bool releaseScene(LifetimeProbe& probe)
{
    GameObject* object = probe.engine.objects->find(probe.sceneId);
    if (!object || object->kind() != GO_SCENE)
        return false;
    object->release();
    delete object;
    return true;
}

// The session cannot make a scene current yet: the probe steps its scene's timers as the
// frame steps the current scene's.
bool updateScene(LifetimeProbe& probe, double seconds)
{
    GameObject* object = probe.engine.objects->find(probe.sceneId);
    if (!object || object->kind() != GO_SCENE)
        return false;
    FrameTimeStep step;
    step.game.step = seconds;
    step.real.step = seconds;
    static_cast<Scene*>(object)->updateTimers(step);
    return true;
}

// A looping movie into a texture of that name, referenced as a material would.
bool playMovie(LifetimeProbe& probe, const char* name)
{
    TextureRegistry& registry = probe.engine.renderCore->textures();
    DXTextureHandler* handler = registry.getOrCreate(name, DXTextureHandler::kMovie, false);
    probe.movieTexture = std::make_unique<TextureHandle>();
    probe.movieTexture->init(name, 0, 0, 0, 0);
    return handler && DXTextureHandler::attach(0, handler, 0, *probe.movieTexture) && handler->allocate();
}

// The frame the movie shows, and whether it still has its sound track.
std::string movieState(LifetimeProbe& probe)
{
    MovieDataManager& movies = probe.engine.movies->manager;
    if (movies.instances().empty())
        return "none";
    const MovieBinkData& movie = *movies.instances().front();
    return std::to_string(movie.frame()) + (movie.soundTrack() ? " with track" : " alone");
}

bool stopMovie(LifetimeProbe& probe)
{
    if (probe.movieTexture)
        probe.movieTexture->release(true);
    probe.movieTexture.reset();
    return true;
}

ProbeSound* makeSound(LifetimeProbe&, const char* name)
{
    return new ProbeSound(name);
}

int32_t saveGame(LifetimeProbe& probe)
{
    probe.saved.release();
    return probe.engine.writeState(probe.saved);
}

int32_t loadGame(LifetimeProbe& probe)
{
    probe.saved.setPosition(0);
    return probe.engine.readState(probe.saved);
}

// The current scene's light of that name, as the engine hands lights to scripts.
Light* sceneLight(LifetimeProbe& probe, const char* name)
{
    Scene* scene = probe.engine.currentScene();
    return scene ? dynamic_cast<Light*>(scene->findLight(name)) : nullptr;
}

// A particle waypoint of the current scene places its effect, as the scene's waypoints will.
Particle* placeParticle(LifetimeProbe& probe, const char* waypoint, const char* effect)
{
    auto placed = std::make_unique<KzPose_Particle>();
    placed->name = waypoint;
    placed->resourceName = effect;
    if (!placed->createInstance())
        return nullptr;
    auto* particle = dynamic_cast<Particle*>(resolveObjectHandle(placed->handle));
    probe.waypoints.push_back(std::move(placed));
    return particle;
}

// A model waypoint of the current scene places its model playing the animation.
bool placeModel(LifetimeProbe& probe, const char* waypoint, const char* model, const char* animation)
{
    auto placed = std::make_unique<KzPose_Model>();
    placed->name = waypoint;
    placed->modelName = model;
    placed->animation = animation;
    const bool made = placed->createInstance() && placed->hasInstance();
    probe.waypoints.push_back(std::move(placed));
    return made;
}

// The physics model of the current scene's model of that name.
PhysicsModel* scenePhysics(LifetimeProbe& probe, const char* name)
{
    Scene* scene = probe.engine.currentScene();
    auto* model = scene ? dynamic_cast<Model*>(scene->findModel(name)) : nullptr;
    return model ? model->physicsModel() : nullptr;
}

// A body's position and velocity, or a controller's position and whether it stands.
std::string physicsState(LifetimeProbe& probe, const char* name)
{
    PhysicsModel* model = scenePhysics(probe, name);
    if (!model || model->elements().empty())
        return "none";
    const PhysicsElement& element = model->elements()[0];
    char text[160];
    if (element.controller) {
        double p[3];
        element.controller->position(p);
        std::snprintf(text, sizeof text, "%.3f %.3f %.3f %s", p[0], p[1], p[2],
                      model->isOnGround(false) ? "standing" : "falling");
    } else if (element.actor) {
        const phys::Pose pose = element.actor->globalPose();
        const phys::Vec3 v = element.actor->linearVelocity();
        std::snprintf(text, sizeof text, "%.3f %.3f %.3f v %.3f %.3f %.3f", pose.pos.x, pose.pos.y, pose.pos.z, v.x,
                      v.y, v.z);
    } else {
        return "unlinked";
    }
    return text;
}

// The cooked meshes the physics SDK holds; -1 without an SDK.
int32_t cookedMeshes(LifetimeProbe& probe)
{
    phys::Sdk* sdk = probe.engine.physics ? probe.engine.physics->getSdk() : nullptr;
    return sdk ? int32_t(sdk->meshes().size()) : -1;
}

// The current scene's model of that name deleted, as a script's scene change would.
bool deleteModel(LifetimeProbe& probe, const char* name)
{
    Scene* scene = probe.engine.currentScene();
    GameObject* model = scene ? scene->findModel(name) : nullptr;
    return model && scene->deleteModel(model);
}

// Where a model's action zone lies on the virtual screen, "x y".
std::string zoneOnScreen(LifetimeProbe& probe, const char* name, int32_t zone)
{
    Scene* scene = probe.engine.currentScene();
    auto* model = scene ? dynamic_cast<Model*>(scene->findModel(name)) : nullptr;
    if (!model)
        return "none";
    const Vector3 at = model->actions().screenPosition(zone);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %.3f", at.x, at.y);
    return text;
}

// Where the current scene's active camera stands, "x y z".
std::string cameraPosition(LifetimeProbe& probe)
{
    Scene* scene = probe.engine.currentScene();
    const SceneCameraPart* camera = scene ? scene->activeCamera() : nullptr;
    if (!camera)
        return "none";
    const Vector3 at = camera->cameraPose().translation;
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", at.x, at.y, at.z);
    return text;
}

// One step's walk of a character's controller.
bool walk(LifetimeProbe& probe, const char* name, float dx, float dz)
{
    PhysicsModel* model = scenePhysics(probe, name);
    return model && model->move({dx, 0, dz});
}

// A route over the current scene's walk grid from the model of that name to a point, as a
// character's controller asks for one: the path cells, then the remaining length and the
// movement after the first step.
std::string route(LifetimeProbe& probe, const char* name, float x, float y, float z)
{
    Scene* scene = probe.engine.currentScene();
    auto* model = scene ? dynamic_cast<Model*>(scene->findModel(name)) : nullptr;
    if (!model)
        return "none";
    auto* grid = dynamic_cast<Grid*>(scene->findGrid(name));
    if (!grid)
        grid = dynamic_cast<Grid*>(scene->createGrid(name));
    if (!grid)
        return "no grid";
    const Vector3 from = model->pose().translation;
    Pose end;
    end.translation = {x, y, z};
    if (!grid->findPath(grid->cellAt(from), grid->cellNear(from, end.translation), 50.0f))
        return "no route";
    grid->setEndPose(end);
    const float remaining = grid->steer(from);
    char text[96];
    std::snprintf(text, sizeof text, "%zu %.1f %.2f %.2f", grid->pathCells().size(), double(remaining),
                  double(grid->movement().x), double(grid->movement().z));
    return text;
}

// A go-to command from a script, as a character's controller takes it: its goal among the
// current scene's waypoints, then the route over the walk grid to it.
std::string waypointRoute(LifetimeProbe& probe, const char* name, const char* command)
{
    Scene* scene = probe.engine.currentScene();
    auto* model = scene ? dynamic_cast<Model*>(scene->findModel(name)) : nullptr;
    if (!model)
        return "none";
    ControllerTarget_WAYPOINT target(command);
    Pose goal = model->pose();
    if (!target.computeGoal(FrameTimeStep{}, goal, model->pose(), goal, true))
        return "no goal";
    char at[64];
    std::snprintf(at, sizeof at, "%.1f %.1f -> ", double(goal.translation.x), double(goal.translation.z));
    return at + route(probe, name, goal.translation.x, goal.translation.y, goal.translation.z);
}

// Takes the device away as a driver can: the recording device reports itself lost; another
// is asked for a reset, which it refuses while default-pool objects exist. Either way the
// next frames' checks re-create it.
bool loseDevice(LifetimeProbe& probe)
{
    gfx::Device* device = probe.engine.renderDevice->device();
    if (auto* recording = dynamic_cast<gfx::RecordingDevice*>(device)) {
        recording->loseDevice();
        return true;
    }
    gfx::PresentParameters params = probe.engine.renderDevice->presentParameters();
    return device && gfx::failed(device->reset(params));
}

// The recording card answers DEVICENOTRESET until the device is reset.
bool askReset(LifetimeProbe& probe)
{
    auto* recording = dynamic_cast<gfx::RecordingDevice*>(probe.engine.renderDevice->device());
    if (recording)
        recording->allowReset();
    return recording != nullptr;
}

bool play(ProbeSound&)
{
    return true;
}

std::string soundName(ProbeSound& sound)
{
    return sound.name();
}

void registerProbe(lua_State* state, LifetimeProbe& probe)
{
    using namespace luabind;
    module(state)[(class_<ScriptRef<LifetimeProbe>>("LifetimeProbe")
                      .def("makeScene", scriptMethod<&makeScene>)
                      .def("makeSound", scriptMethod<&makeSound>)
                      .def("releaseScene", scriptMethod<&releaseScene>)
                      .def("updateScene", scriptMethod<&updateScene>)
                      .def("playMovie", scriptMethod<&playMovie>)
                      .def("movie", scriptMethod<&movieState>)
                      .def("stopMovie", scriptMethod<&stopMovie>)
                      .def("save", scriptMethod<&saveGame>)
                      .def("load", scriptMethod<&loadGame>)
                      .def("light", scriptMethod<&sceneLight>)
                      .def("placeParticle", scriptMethod<&placeParticle>)
                      .def("placeModel", scriptMethod<&placeModel>)

                      .def("physics", scriptMethod<&physicsState>)
                      .def("walk", scriptMethod<&walk>)
                      .def("route", scriptMethod<&route>)
                      .def("waypointRoute", scriptMethod<&waypointRoute>)
                      .def("meshes", scriptMethod<&cookedMeshes>)
                      .def("deleteModel", scriptMethod<&deleteModel>)
                      .def("cameraPosition", scriptMethod<&cameraPosition>)
                      .def("zoneOnScreen", scriptMethod<&zoneOnScreen>)
                      .def("loseDevice", scriptMethod<&loseDevice>)
                      .def("askReset", scriptMethod<&askReset>),
                  class_<ScriptRef<ProbeSound>>("ProbeSound")
                      .def("play", scriptMethod<&play>)
                      .property("id", scriptMethod<&soundName>))];
    globals(state)["probe"] = ScriptRef<LifetimeProbe>(&probe);
}

} // namespace
} // namespace qm

int main(int argc, char** argv)
{
    (void)argc;
    qm::EngineCore& engine = qm::EngineCore::instance();
    static qm::LifetimeProbe probe(engine);
    engine.scriptHost->registrations().addExtra([](lua_State* state) { qm::registerProbe(state, probe); });
    qm::StartArguments arguments;
    arguments.commandLine = argv[0];
    arguments.showCommand = 1;
    return engine.start(arguments);
}
