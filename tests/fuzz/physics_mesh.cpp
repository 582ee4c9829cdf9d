// Cooked physics meshes: the bytes made into a mesh of a Bullet SDK, used by a shape that a
// falling sphere meets, ray-cast and released.
#include "FuzzSupport.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Mesh.h"
#include "platform/physics/OutputStream.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"

#include <cstdint>
#include <span>

namespace {

// The output class swallows the SDK's messages and answers every assertion with Continue, so a
// failed assertion doesn't stop the run. The harness cooks nothing itself: it hands the input to
// createMesh and gives up if that returns null. Otherwise the mesh and a ball share one scene,
// which is stepped, queried with a ray and torn down.
class QuietOutput final : public qm::phys::OutputStream {
public:
    void reportError(std::int32_t, const char*, const char*, int) override {}
    AssertResponse reportAssertViolation(const char*, const char*, int) override { return AssertResponse::Continue; }
    void print(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qm::phys;
    qm::fuzz::QuietLog log;
    if (size > 1 << 18)
        return 0;
    // Declared before the SDK, which is given its address, so it is destroyed after it.
    QuietOutput output;
    SdkCreateError error;
    auto sdk = createSdk("bullet", {0x02070200, &output}, error);
    if (!sdk)
        return 0;
    Mesh* mesh = sdk->createMesh(std::span<const std::uint8_t>(data, size));
    if (!mesh)
        return 0;
    SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    sceneDesc.maxTimestep = 0.0125f;
    Scene* scene = sdk->createScene(sceneDesc);
    const MeshDesc* desc = sdk->meshDesc(*mesh);
    ActorDesc holder;
    // Only a convex mesh gets a body; any other, or one without a description, becomes an actor
    // with none.
    holder.hasBody = desc && desc->convex;
    holder.body.mass = 1.0f;
    ShapeDesc shape;
    shape.type = ShapeType::Mesh;
    shape.mesh = mesh;
    holder.shapes.push_back(shape);
    scene->createActor(holder);
    ActorDesc ball;
    ball.globalPose.pos = {0, 2, 0};
    ball.hasBody = true;
    ball.body.mass = 1.0f;
    ShapeDesc sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 0.5f;
    ball.shapes.push_back(sphere);
    scene->createActor(ball);
    // Each call advances 0.025 s, twice maxTimestep, and its results are fetched before the next
    // begins.
    for (int i = 0; i < 2; ++i) {
        scene->simulate(0.025f);
        scene->fetchResults(true);
    }
    RaycastHit hit;
    scene->raycastClosestShape({{0, 10, 0}, {0, -1, 0}}, ShapesType::All, hit);
    // The scene goes first because its shape still refers to the mesh.
    sdk->releaseScene(*scene);
    sdk->releaseMesh(*mesh);
    return 0;
}
