/*
 * Builds and takes down the small world that the physics tests share, and makes the model data
 * they put into it. Set-up goes from log and object repository through paths and physics system to
 * a scene; tear-down runs the other way. Model data becomes package files in memory, and `build`
 * writes them to a package that the database then reads.
 */
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsTrigger.h"

#include <fstream>

namespace qm::test {

void PhysicsTestFixture::SetUp()
{
    // Both are made current before the system and the scenes, so that these find them from their
    // construction on.
    Log::setCurrent(&log);
    ObjectRepository::setCurrent(&objects);
    ASSERT_FALSE(folder.native().empty());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next line.
    std::ofstream(folder.native() + "/data.txt") << "[physics#.pak]\nphysics.fh4 >> physics\\*.txt\n";
    ASSERT_EQ(paths.setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
    system = std::make_unique<PhysicsSystem>(db, context);
    gameScene = std::make_unique<PoseObject>("yard");
    scene = std::make_unique<PhysicsScene>(*gameScene, system.get());
    ASSERT_TRUE(scene->createNxScene(true, false));
}

void PhysicsTestFixture::TearDown()
{
    // Copied, so that a deletion cannot disturb the loop. Models and triggers go while their scene
    // and the SDK still exist.
    for (uint32_t id : std::vector<uint32_t>(scene->models()))
        scene->deletePhysicsModel(static_cast<PhysicsModel*>(objects.find(int32_t(id))));
    for (uint32_t id : std::vector<uint32_t>(scene->triggers()))
        scene->deletePhysicsTrigger(static_cast<PhysicsTrigger*>(objects.find(int32_t(id))));
    if (scene->isPushed())
        scene->pop();
    scene->releaseScene();
    scene.reset();
    // After the physics scene, which was built on this object.
    gameScene.reset();
    system->releaseModels();
    system->releaseSdk();
    system.reset();
    // Cleared last, as the steps above may still look up objects or log.
    ObjectRepository::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}

bool PhysicsTestFixture::build(const std::vector<PackageWriter::File>& files)
{
    PackageWriter writer(0, 0);
    for (const auto& f : files) {
        if (!writer.add(f))
            return false;
    }
    // The name fits the pattern physics#.pak in data.txt. The database is built only when the
    // package was saved.
    return writer.save(folder.engine("physics000.pak")) && db.build();
}

PackageWriter::File PhysicsTestFixture::file(const std::string& extension, const std::string& name,
                                             const std::vector<uint8_t>& bytes)
{
    return {extension, "", name, bytes, 0, true};
}

std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    // Takes the whole stream wherever its position stands, and leaves that position alone.
    return {stream.data(), stream.data() + stream.size()};
}

std::vector<PackageWriter::File> PhysicsTestFixture::modelFiles(const std::string& name,
                                                                const KzPhysicsModelData& data)
{
    MemoryStream header, geometry;
    data.writeHeader(header);
    data.writeData(geometry);
    // Both files carry the same name and differ in extension: the header in one, the geometry in
    // the other.
    return {file(".fh4", name, bytesOf(header)), file(".fkz", name, bytesOf(geometry))};
}

bool PhysicsTestFixture::logged(const std::string& text) const
{
    for (const LogRecord& record : log.records()) {
        if (record.text == text)
            return true;
    }
    return false;
}

bool PhysicsTestFixture::loggedContaining(const std::string& part) const
{
    for (const LogRecord& record : log.records()) {
        if (record.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void PhysicsTestFixture::run(int n, double seconds)
{
    FrameTimeStep step;
    step.game.step = seconds;
    for (int i = 0; i < n; ++i) {
        // A step stays open until its results are fetched, and triggers refuse changes in between,
        // so the two calls belong together.
        scene->simulate(step);
        scene->fetchResults();
    }
}

std::unique_ptr<KzPhysicsRigit_BOX> boxRigit(const std::string& id, Vector3 size, uint32_t flags, int32_t group,
                                             float mass)
{
    auto rigit = std::make_unique<KzPhysicsRigit_BOX>();
    rigit->id = id;
    rigit->size = size;
    rigit->flags = flags;
    rigit->group = group;
    rigit->mass = mass;
    rigit->materials = {"stone"};
    return rigit;
}

std::unique_ptr<KzPhysicsRigit_CAPSULE> capsuleRigit(const std::string& id, float height, float radius,
                                                     uint32_t flags, int32_t group)
{
    auto rigit = std::make_unique<KzPhysicsRigit_CAPSULE>();
    rigit->id = id;
    rigit->capsuleHeight = height;
    rigit->capsuleRadius = radius;
    rigit->flags = flags;
    rigit->group = group;
    rigit->mass = 1.0f;
    rigit->materials = {"stone"};
    return rigit;
}

std::unique_ptr<KzPhysicsRigit_MESH> floorRigit(const std::string& id, float half, std::vector<std::string> materials)
{
    auto rigit = std::make_unique<KzPhysicsRigit_MESH>();
    rigit->id = id;
    rigit->flags = KzPhysicsRigit::STATIC;
    rigit->group = 0;
    rigit->materials = std::move(materials);
    // A square at height 0 with sides of twice `half`: 20 gives 40 by 40.
    rigit->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // Both triangles are wound so that the cross product of their edges points up, along +y.
    rigit->triangles = {{{0, 2, 1}, 0, 0}, {{0, 3, 2}, 1, 0}};
    return rigit;
}

} // namespace qm::test
