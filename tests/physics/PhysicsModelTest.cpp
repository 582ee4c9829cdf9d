/*
 * Exercises physics models from packed data to live actors. Most tests describe rigits in memory,
 * build them into packages, let the scene create a model by name, then inspect actors, cooked
 * meshes, ray answers or log lines. Several cover refusal: a model that can't be built must return
 * null or false, say why where a message is expected, and leave no actors in the scene. The rest
 * cover visibility, saved state, and the pairing of push and pop.
 */
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"
#include "physics/PhysicsModel.h"
#include "physics/RigitBounds.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"

#include <cmath>
#include <functional>

namespace qm::test {
namespace {

using PhysicsModel_ = PhysicsTestFixture;

// Data for a model "yard" with one mesh floor at y = 0 and no master body, the ground that many of
// the tests below stand on.
std::vector<PackageWriter::File> yardFiles()
{
    KzPhysicsModelData data;
    data.rigits.push_back(floorRigit("ground", 10, {"grass"}));
    return PhysicsTestFixture::modelFiles("yard", data);
}

TEST_F(PhysicsModel_, SceneGeometryStandsAndAnswersQueries)
{
    ASSERT_TRUE(build(yardFiles()));
    // A model made in a pushed scene arrives pushed, as checked below. Without this call it
    // arrives unpushed, which the push and pop test relies on.
    ASSERT_TRUE(scene->push());
    PhysicsModel* yard = scene->createPhysicsModel("yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_TRUE(yard->isPushed());
    EXPECT_EQ(yard->displayName(), std::string("yard"));
    ASSERT_EQ(yard->elements().size(), 1u);
    EXPECT_TRUE(yard->elements()[0].has(PhysicsElement::CREATED));
    // -1 stands for a model without a master.
    EXPECT_EQ(yard->masterIndex(), -1);

    Vector3 normal;
    // The ray starts at y = 5 and points straight down at a floor at y = 0, so the returned
    // distance is 5.
    EXPECT_NEAR(scene->raycastClosest({1, 5, 1}, {0, -1, 0}, normal, 50.0f, 0xffffffffu), 5.0f, 1e-3f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
    const PhysicsSurface* below = scene->surfaceBelow({1, 0.2f, 1}, 1.0f, 0xffffffffu);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->name, "grass");
    EXPECT_EQ(scene->surfaceBelow({1, 3, 1}, 1.0f, 0xffffffffu), nullptr); // farther than asked
    EXPECT_TRUE(logged("Can't find physics surface with name [grass]. Create missed surface with default properties"));

    // Release is refused while a model is alive, and the refusal must leave the scene usable.
    EXPECT_FALSE(scene->releaseScene());
    EXPECT_TRUE(logged(" Can't release physics scene [yard]: Delete all physics models before scene release"));
    EXPECT_NE(scene->nxScene(), nullptr);
}

TEST_F(PhysicsModel_, BodiesFallOntoTheSceneGeometry)
{
    KzPhysicsModelData crate;
    crate.rigits.push_back(boxRigit("crate", {0.5f, 0.5f, 0.5f}));
    crate.rigits[0]->rigitToParent.translation = {0, 3, 0};
    std::vector<PackageWriter::File> files = yardFiles();
    for (auto& f : modelFiles("crate", crate))
        files.push_back(f);
    // Both models go into a single build, so the yard and the crate are available together.
    ASSERT_TRUE(build(files));
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    PhysicsModel* box = scene->createPhysicsModel("crate");
    ASSERT_NE(box, nullptr);
    // 160 steps are about 2.7 seconds, enough for the centre to drop from y = 3 and settle at the
    // half height, 0.5.
    run(160, 1.0 / 60.0);
    EXPECT_NEAR(box->elements()[0].actor->globalPose().pos.y, 0.5f, 0.05f);
}

TEST_F(PhysicsModel_, SurfaceBelowNeedsASceneSurfaceOfTheHitMaterial)
{
    // Creates the actor directly, past the model code, with a material index that no surface of
    // the scene has. The box top is at y = 0.5 and the query starts at 0.6 with a reach of 2, so
    // there is something to hit, yet the answer must be null because the material leads to no
    // surface.
    phys::ActorDesc desc;
    phys::ShapeDesc shape;
    shape.dimensions = {5, 0.5f, 5};
    shape.materialIndex = 9;
    desc.shapes.push_back(shape);
    ASSERT_NE(scene->nxScene()->createActor(desc), nullptr);
    EXPECT_EQ(scene->surfaceBelow({0, 0.6f, 0}, 2.0f, 0xffffffffu), nullptr);
}

TEST_F(PhysicsModel_, MissingDataGivesNoModelSilently)
{
    ASSERT_TRUE(build(yardFiles()));
    // A missing model is an ordinary outcome: the caller gets null and the log must not grow.
    const size_t before = log.records().size();
    EXPECT_EQ(scene->createPhysicsModel("elsewhere"), nullptr);
    EXPECT_EQ(log.records().size(), before);
}

TEST_F(PhysicsModel_, TwoMastersAreRefusedAndLeaveNoElements)
{
    KzPhysicsModelData cart;
    cart.rigits.push_back(boxRigit("front", {1, 1, 1}, KzPhysicsRigit::MODEL_LINK));
    cart.rigits.push_back(boxRigit("back", {1, 1, 1}, KzPhysicsRigit::MODEL_LINK));
    ASSERT_TRUE(build(modelFiles("cart", cart)));
    PoseObject owner("hero");
    // Built directly instead of through the scene, so the object can still be examined after
    // initialise() fails. The error names the owner, "hero", and not the data, "cart".
    PhysicsModel model(system->models().findOrCreate("cart"), scene.get(), &owner);
    EXPECT_FALSE(model.initialise({1, 1, 1}));
    EXPECT_TRUE(logged("Game object error [hero]:  Invalid model [hero]: Required only one model MASTER actor per "
                       "one physics model"));
    EXPECT_TRUE(model.elements().empty());
    EXPECT_TRUE(scene->nxScene()->actors().empty()); // no ghost bodies
}

TEST_F(PhysicsModel_, FailedElementReleasesWhatWasMadeBefore)
{
    KzPhysicsModelData odd;
    odd.rigits.push_back(boxRigit("fine", {1, 1, 1}));
    // This hull has no geometry, so its actor can't be made. It comes second on purpose for the
    // check: by then "fine" has its actor, which must be taken back.
    auto hull = std::make_unique<KzPhysicsRigit_CONVEX>();
    hull->id = "hull";
    odd.rigits.push_back(std::move(hull));
    ASSERT_TRUE(build(modelFiles("odd", odd)));
    EXPECT_EQ(scene->createPhysicsModel("odd"), nullptr);
    EXPECT_TRUE(logged("Can't create physics actor [hull]"));
    EXPECT_TRUE(logged("Cannot initialize physics model [odd] in physics scene [yard]"));
    EXPECT_TRUE(scene->nxScene()->actors().empty());
    EXPECT_TRUE(scene->models().empty());
}

// These casts are unchecked, so the rigit must really be of the type named. In the table below the
// type column and the lambda have to agree.
KzPhysicsRigit_BOX& box(KzPhysicsRigit& r) { return static_cast<KzPhysicsRigit_BOX&>(r); }
KzPhysicsRigit_SPHERE& sphere(KzPhysicsRigit& r) { return static_cast<KzPhysicsRigit_SPHERE&>(r); }
KzPhysicsRigit_CAPSULE& capsule(KzPhysicsRigit& r) { return static_cast<KzPhysicsRigit_CAPSULE&>(r); }

// Gives a body that is within bounds for the three types with sizes, so a test that changes one
// value knows that this value caused the refusal. Other types are returned without any geometry.
std::unique_ptr<KzPhysicsRigit> bodyOfType(RigitType type)
{
    std::unique_ptr<KzPhysicsRigit> body = KzPhysicsRigit::create(uint32_t(type));
    body->id = "body";
    body->mass = 1.0f;
    body->materials = {"wood"};
    switch (type) {
    case RigitType::Box: box(*body).size = {0.5f, 0.5f, 0.5f}; break;
    case RigitType::Sphere: sphere(*body).sphereRadius = 0.5f; break;
    case RigitType::Capsule:
        capsule(*body).capsuleHeight = 1.0f;
        capsule(*body).capsuleRadius = 0.3f;
        break;
    default: break;
    }
    return body;
}

// Sizes, poses and masses beyond what the world holds, or too small for a body to stay in it,
// refuse the model, by name, before any body is made; the largest and smallest sane values
// build. A rotation must be one: rows of unit length, square to each other, not a mirror.
TEST_F(PhysicsModel_, RigitsOutsideSaneBoundsRefuseTheirModel)
{
    // Each case changes one property of a valid body. Negative zero is included because it
    // compares equal to zero and would pass a test for "less than zero". 1e-40 is below the normal
    // range of float, while 1e-20 is a normal float that is merely too light. In "sheared" the
    // second row has unit length, but its dot product with the first is 0.6. In "mirrored" the
    // rows are square and of unit length, but the determinant is -1.
    struct Case {
        const char* name;
        RigitType type;
        std::function<void(KzPhysicsRigit&)> change;
        const char* what; // null: builds
    } cases[] = {
        {"huge", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size.x = 1e30f; }, "size"},
        {"wide", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size = {1000, 1000, 1000}; }, nullptr},
        {"flat", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size.y = 0.0f; }, "size"},
        {"unsized", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size = {-0.0f, -0.0f, -0.0f}; }, "size"},
        {"inside out", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size.z = -0.5f; }, "size"},
        {"grain", RigitType::Box, [](KzPhysicsRigit& r) { box(r).size = {kMinRigitSize, kMinRigitSize, kMinRigitSize}; }, nullptr},
        {"dust", RigitType::Sphere, [](KzPhysicsRigit& r) { sphere(r).sphereRadius = 1e-20f; }, "size"},
        {"pebble", RigitType::Sphere, [](KzPhysicsRigit& r) { sphere(r).sphereRadius = kMinRigitSize; }, nullptr},
        {"thread", RigitType::Capsule, [](KzPhysicsRigit& r) { capsule(r).capsuleRadius = 0.0f; }, "size"},
        {"ball", RigitType::Capsule, [](KzPhysicsRigit& r) { capsule(r).capsuleHeight = 0.0f; }, nullptr},
        {"far", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.translation.z = 1e30f; }, "pose"},
        {"edge", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.translation.z = -1000.0f; }, nullptr},
        {"tilted", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.rotation.row[1].y = 0.99f; }, "pose"},
        {"stretched", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.rotation.row[0] = {1e30f, 0, 0}; },
         "pose"},
        {"sheared", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.rotation.row[1] = {0.6f, 0.8f, 0}; },
         "pose"},
        {"mirrored", RigitType::Box, [](KzPhysicsRigit& r) { r.rigitToParent.rotation.row[2] = {0, 0, -1}; },
         "pose"},
        {"squashed", RigitType::Box, [](KzPhysicsRigit& r) { r.modelFromRigit.rotation.row[2] = {0, 0, 0.5f}; },
         "pose"},
        {"turned", RigitType::Box,
         [](KzPhysicsRigit& r) {
             // A proper turn about Y: 0.36 + 0.64 = 1 for each changed row, their dot product is
             // 0.48 - 0.48 = 0, and the determinant is +1.
             r.rigitToParent.rotation.row[0] = {0.6f, 0, -0.8f};
             r.rigitToParent.rotation.row[2] = {0.8f, 0, 0.6f};
         },
         nullptr},
        {"offset", RigitType::Box, [](KzPhysicsRigit& r) { r.modelFromRigit.translation.x = 2000.0f; }, "pose"},
        {"heavy", RigitType::Box, [](KzPhysicsRigit& r) { r.mass = 1e38f; }, "mass"},
        {"ton", RigitType::Box, [](KzPhysicsRigit& r) { r.mass = 1e6f; }, nullptr},
        {"denormal", RigitType::Box, [](KzPhysicsRigit& r) { r.mass = 1e-40f; }, "mass"},
        {"speck", RigitType::Sphere, [](KzPhysicsRigit& r) { r.mass = 1e-20f; }, "mass"},
        {"gram", RigitType::Box, [](KzPhysicsRigit& r) { r.mass = kMinRigitMass; }, nullptr},
        {"dense", RigitType::Box, [](KzPhysicsRigit& r) { r.mass = 0.0f; }, nullptr}, // density instead
    };
    std::vector<PackageWriter::File> files;
    // Each case is stored under its own name, so one build serves them all and the log messages
    // can be told apart.
    for (const Case& c : cases) {
        KzPhysicsModelData data;
        data.rigits.push_back(bodyOfType(c.type));
        c.change(*data.rigits[0]);
        for (auto& f : modelFiles(c.name, data))
            files.push_back(f);
    }
    ASSERT_TRUE(build(files));
    for (const Case& c : cases) {
        PhysicsModel* model = scene->createPhysicsModel(c.name);
        const std::string message = std::string("Physics model [") + c.name + "]: rigit [body] " +
                                    (c.what ? c.what : "") + " out of bounds";
        // A model exists exactly when the case names no fault.
        EXPECT_EQ(model != nullptr, c.what == nullptr) << c.name;
        EXPECT_EQ(logged(message), c.what != nullptr) << c.name;
        if (model) {
            // Accepted models are removed at once, so that the final check for an empty scene
            // would show any actor a refused model left behind.
            EXPECT_TRUE(scene->deletePhysicsModel(model)) << c.name;
        }
    }
    EXPECT_TRUE(scene->nxScene()->actors().empty());
}

// The smallest bodies the bounds let through, as light as they allow, set down just above the
// ground stay on it with finite poses.
TEST_F(PhysicsModel_, TheSmallestAcceptedBodiesRestOnTheGround)
{
    std::vector<PackageWriter::File> files = yardFiles();
    const struct {
        const char* name;
        RigitType type;
        float mass;
    } smallest[] = {{"grain", RigitType::Box, kMinRigitMass},
                    {"pebble", RigitType::Sphere, kMinRigitMass},
                    {"dust", RigitType::Box, 0.0f}}; // the density's mass: lighter still
    for (size_t i = 0; i < std::size(smallest); ++i) {
        KzPhysicsModelData data;
        data.rigits.push_back(bodyOfType(smallest[i].type));
        KzPhysicsRigit& body = *data.rigits[0];
        if (smallest[i].type == RigitType::Box)
            box(body).size = {kMinRigitSize, kMinRigitSize, kMinRigitSize};
        else
            sphere(body).sphereRadius = kMinRigitSize;
        body.mass = smallest[i].mass;
        // Bodies stand one unit apart along X so they can't touch, and start at 0.06, above the
        // upper limit checked at the end.
        body.rigitToParent.translation = {float(i), 0.06f, 0};
        for (auto& f : modelFiles(smallest[i].name, data))
            files.push_back(f);
    }
    ASSERT_TRUE(build(files));
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    std::vector<PhysicsModel*> bodies;
    for (const auto& body : smallest) {
        bodies.push_back(scene->createPhysicsModel(body.name));
        ASSERT_NE(bodies.back(), nullptr) << body.name;
    }
    // Four seconds, time for a tiny body to sink through the ground or be thrown off it if the
    // contact were unstable.
    run(240, 1.0 / 60.0);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const phys::Vec3 at = bodies[i]->elements()[0].actor->globalPose().pos;
        // Only x and z need the finite test: a NaN in y fails both comparisons below, and an
        // infinite y fails one of them.
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.z)) << smallest[i].name;
        EXPECT_GT(at.y, 0.0f) << smallest[i].name;
        // Being below 0.05 proves that the body fell from 0.06, and being above 0 that it didn't
        // pass through the floor.
        EXPECT_LT(at.y, 0.05f) << smallest[i].name;
    }
}

// A body scaled past the size bound is refused too.
TEST_F(PhysicsModel_, AScaleThatMakesAShapeHugeRefusesTheModel)
{
    KzPhysicsModelData crate;
    crate.rigits.push_back(boxRigit("crate", {0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(build(modelFiles("crate", crate)));
    PoseObject owner("hero");
    // The stored box is within bounds; scaling makes its y size 0.5 * 1e30. The bounds therefore
    // have to be tested on the scaled size. The message names the data, "crate", even though the
    // model has an owner.
    EXPECT_EQ(scene->createPhysicsModelFor("crate", owner, {1, 1e30f, 1}), nullptr);
    EXPECT_TRUE(logged("Physics model [crate]: rigit [crate] size out of bounds"));
}

TEST_F(PhysicsModel_, HidingReleasesActorsAndMeshesShowingCooksAgain)
{
    ASSERT_TRUE(build(yardFiles()));
    PhysicsModel* yard = scene->createPhysicsModel("yard");
    ASSERT_NE(yard, nullptr);
    phys::Sdk& sdk = *system->getSdk();
    // The floor is a mesh rigit, so creating the model cooked one mesh in the SDK, which is shared
    // beyond this scene and has to be released separately from the actor.
    ASSERT_EQ(sdk.meshes().size(), 1u);
    ASSERT_TRUE(yard->Visible(false));
    EXPECT_TRUE(sdk.meshes().empty());
    EXPECT_TRUE(scene->nxScene()->actors().empty());
    EXPECT_FALSE(yard->elements()[0].has(PhysicsElement::CREATED));
    // With a name the call acts on that one element, and without one on the whole model. An
    // unknown name returns false and logs.
    ASSERT_TRUE(yard->Visible(true, "ground"));
    EXPECT_EQ(sdk.meshes().size(), 1u);
    EXPECT_EQ(scene->nxScene()->actors().size(), 1u);
    EXPECT_FALSE(yard->Visible(false, "sky"));
    EXPECT_TRUE(logged("Can't find physics element [sky] in model [yard]"));
}

TEST_F(PhysicsModel_, LoadedModelHasNoSdkPointersUntilRelinked)
{
    ASSERT_TRUE(build(yardFiles()));
    ASSERT_TRUE(scene->push());
    PhysicsModel* yard = scene->createPhysicsModel("yard");
    ASSERT_NE(yard, nullptr);
    yard->move({1, 2, 3}); // no master: nothing pending
    MemoryStream saved;
    ASSERT_GT(yard->writeState(saved), 0);
    // Rewinds the stream, which writing left at its end.
    saved.setPosition(0);
    std::unique_ptr<PhysicsModel> loaded(PhysicsModel::createForRestore(system->models().findOrCreate("yard"),
                                                                        system.get()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->readState(saved), saved.size());
    EXPECT_TRUE(loaded->has(PhysicsModel::INITIALISED));
    // The saved model was pushed, but the loaded one is not: that state isn't carried over.
    EXPECT_FALSE(loaded->isPushed());
    ASSERT_EQ(loaded->elements().size(), 1u);
    EXPECT_FALSE(loaded->elements()[0].hasSdkObject());
    // The flags are copied as saved, and yard's include CREATED. On a model that hasn't been
    // relinked CREATED therefore doesn't prove that an actor exists; hasSdkObject() is the test
    // for that.
    EXPECT_EQ(loaded->elements()[0].flags, yard->elements()[0].flags);
    EXPECT_EQ(loaded->physicsScene(), scene.get());
    // The live actor still belongs to yard, so the loaded copy lets go of its SDK side before it
    // is destroyed.
    loaded->forgetSdk();
    loaded.reset();
}

TEST_F(PhysicsModel_, PushTwiceAndPopUnpushedAreRefused)
{
    ASSERT_TRUE(build(yardFiles()));
    // The scene was not pushed, so this model starts unpushed and the first pop has to fail.
    PhysicsModel* yard = scene->createPhysicsModel("yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_FALSE(yard->pop());
    EXPECT_TRUE(logged("Can't pop physics model [yard]: push first"));
    ASSERT_TRUE(yard->push());
    EXPECT_FALSE(yard->push());
    EXPECT_TRUE(logged("Can't push physics model [yard] twice"));
    EXPECT_TRUE(scene->deletePhysicsModel(yard));
    // Has the right name and the right scene, but was never registered there by
    // createPhysicsModel. The scene must look for the object itself and not for its name, and must
    // leave this one alone, since it lives on the stack.
    PhysicsModel stray(system->models().findOrCreate("yard"), scene.get());
    EXPECT_FALSE(scene->deletePhysicsModel(&stray));
    EXPECT_TRUE(logged("Can't find physics model object [yard] in physics scene [yard]"));
}

} // namespace
} // namespace qm::test
