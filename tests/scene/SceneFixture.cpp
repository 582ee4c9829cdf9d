/*
 * Gives scene tests their common ground: a package of generated files, a scene context wired to
 * test members and to real engine parts, and helpers that make and destroy scenes over both. SetUp
 * fills the context and installs the physics system, so it has to run before a scene is made.
 * buildPackage has to run before makeScene, because a scene without its sky or default light set
 * does not initialise. Scenes are handed out as raw pointers, and TearDown does not destroy them.
 */
#include "SceneFixture.h"

#include "camera/SceneCamera.h"
#include "core/stream/StreamWriter.h"
#include "game/SceneActionInstance.h"
#include "game/TriggersCore.h"
#include "game/WaypointDataManager.h"
#include "game/WaypointSet.h"
#include "pathfind/SceneTrail.h"
#include "scene/sky/SkyEntry.h"

namespace qm::test {

std::unique_ptr<SceneCameraPart> TestParts::createCamera(Scene& scene, const char* name)
{
    return std::make_unique<SceneCamera>(scene, name);
}

std::unique_ptr<SceneTrailPart> TestParts::createTrail(Scene&)
{
    return std::make_unique<SceneTrail>();
}

std::unique_ptr<SceneTriggersPart> TestParts::createTriggers(Scene& scene)
{
    return std::make_unique<TriggersCore>(scene);
}

namespace {

// A scene without waypoint data: pushes, pops and finds nothing.
class NoWaypoints final : public SceneWaypointsPart {
public:
    bool initialize() override { return true; }
    // Each assignment doubles as the result: push yields the true it stores, and pop negates the
    // false it stores, so both report success whatever the state was.
    bool push() override { return pushed_ = true; }
    bool pop() override { return !(pushed_ = false); }
    bool pushed() const override { return pushed_; }
    bool find(uint32_t, const char*, bool, Pose&, Vector3&) const override { return false; }

private:
    bool pushed_ = false;
};

} // namespace

std::unique_ptr<SceneWaypointsPart> TestParts::createWaypoints(Scene& scene)
{
    if (!waypointData)
        return std::make_unique<NoWaypoints>();
    // The record is found by the scene's name and made if there is none, so a scene needs no
    // waypoint data prepared beforehand.
    return std::make_unique<WaypointSet>(scene, waypointData->findOrCreate(scene.name()));
}

std::unique_ptr<SceneActionsPart> TestParts::createActions(Scene& scene)
{
    return std::make_unique<SceneActionInstance>(scene);
}

void SceneFixture::SetUp()
{
    SceneDataFixture::SetUp();
    KzSceneDataInstance::setLightManager(&lights);
    sceneContext.skyData = &skies;
    sceneContext.lightSets = &lightSets;
    sceneContext.session = &session;
    sceneContext.parts = &parts;
    sceneContext.members = &members;
    // The lambdas read the fixture's fields on each call, so a test can change cameraMode or
    // reflection after its scene exists.
    sceneContext.cameraMode = [this] { return cameraMode; };
    sceneContext.cameraCommandsPlaying = [] { return false; };
    sceneContext.waterReflection = [this] { return reflection; };
    physics = std::make_unique<PhysicsSystem>(db, context);
    PhysicsSystem::setCurrent(physics.get());
}

void SceneFixture::TearDown()
{
    KzSceneDataInstance::setLightManager(nullptr);
    // Models and SDK are released while the system is still the current one. The current pointer
    // is cleared before reset, so it does not outlive the object.
    physics->releaseModels();
    physics->releaseSdk();
    PhysicsSystem::setCurrent(nullptr);
    physics.reset();
    SceneDataFixture::TearDown();
}

std::vector<uint8_t> SceneFixture::emptyScene(std::string_view name)
{
    Bytes b;
    b.u32(KzSceneDataInstance::kMagic).name8(name).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    return b.data;
}

std::vector<uint8_t> SceneFixture::skyFile()
{
    Bytes b;
    // Sixteen entries of default values, so a test can compare what a scene read with a fresh
    // SkyEntry.
    for (int i = 0; i < 16; ++i)
        for (float v : SkyEntry{}.values)
            b.f32(v);
    return b.data;
}

std::vector<uint8_t> SceneFixture::lightSetFile(const std::string& name)
{
    LightSet set;
    set.name = name;
    MemoryStream record;
    StreamWriter out(record);
    // The set goes into a plain stream first, since writePacked packs a finished record into the
    // file.
    set.write(out);
    MemoryStream file;
    record.writePacked(file, true, 9);
    return bytesOf(file);
}

bool SceneFixture::buildPackage(const std::vector<PackageWriter::File>& extra)
{
    std::vector<PackageWriter::File> files = {
        file(".ms4", "town", emptyScene("town")), file(".sky", "town", skyFile()),
        file(".ls", "town_default", lightSetFile("town_default")), file(".ls", "warm", lightSetFile("warm")),
        file(".ls", "cold", lightSetFile("cold")),
    };
    files.insert(files.end(), extra.begin(), extra.end());
    return build(files);
}

Scene* SceneFixture::makeScene(const char* name)
{
    Scene* scene = Scene::create(scenes.findOrCreate(name), sceneContext);
    // A scene that fails to initialise is destroyed here, so the caller has nothing to free on
    // null.
    if (scene && !scene->initialize(Pose{})) {
        destroy(scene);
        return nullptr;
    }
    return scene;
}

void SceneFixture::destroy(Scene* scene)
{
    // Null is accepted so that a TearDown can call this after a SetUp that stopped early.
    if (!scene)
        return;
    scene->release();
    delete scene;
}

} // namespace qm::test
