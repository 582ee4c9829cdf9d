/*
 * Checks the scene's Light objects against the data records they are built on. The fixture makes a
 * package and the scene "town", whose lights are created through LightMembers, so addLight returns
 * real Light objects. Most tests register a record, add a light for it, call refresh and then read
 * the derived values: passes, bounds, matrices, light set and shadow values. Others cover push and
 * pop, renaming, lights that come from scene data, and the saved state, which is compared byte by
 * byte and cut short at each length.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "camera/SceneCamera.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/Light.h"
#include "objects/LightSetHolder.h"
#include "scene/light/KzLight_DIRECT.h"
#include "scene/light/KzLight_POINT.h"
#include "core/time/FrameTimeStep.h"
#include "core/stream/StreamWriter.h"

namespace qm::test {
namespace {

// A model that names a light set for the lights linked to it.
class HolderModel : public Member, public LightSetHolder {
public:
    // The kind is a parameter so that the same class can also pose as something other than a
    // model. That shows whether a light goes by the kind or just by the LightSetHolder interface.
    HolderModel(GameObjectKind kind, const char* name) : Member(kind, name, nullptr) {}
    const char* lightSetName() const override { return "warm"; }
};

// Scene members whose lights are the real light objects on the fixture's light records.
class LightMembers : public TestMembers {
public:
    explicit LightMembers(LightDataManager& lights) : lights_(lights) {}
    GameObject* createLight(Scene& scene, const char* dataName, const char* name) override
    {
        return Light::createInScene(false, lights_.findOrCreate(dataName), scene, name);
    }

private:
    LightDataManager& lights_;
};

class LightObjectTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Must come before makeScene: the scene creates its lights through whatever members the
        // context names.
        sceneContext.members = &realLights;
        ASSERT_TRUE(buildPackage());
        scene = makeScene("town");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        // The scene goes first, while the managers and members of the fixture that its lights
        // refer to are still there.
        destroy(scene);
        SceneFixture::TearDown();
    }

    // A light of the scene on the light record "town.<name>".
    Light* light(const KzLight& data, const char* name = "lamp")
    {
        EXPECT_TRUE(registerLightData(lights, "town", data));
        // The cast holds because LightMembers creates each light of this scene as a Light. The
        // scene keeps the object, so tests use the pointer without deleting it.
        auto* made = static_cast<Light*>(scene->addLight(name, ("town." + data.name).c_str(), true));
        EXPECT_NE(made, nullptr);
        return made;
    }

    static KzLight_POINT point(const char* name, float radius)
    {
        KzLight_POINT data;
        data.name = name;
        // Three different channels let a test see a mixed-up component. Red at 1.0 makes a pass
        // factor directly readable.
        data.colour = {1.0f, 0.5f, 0.25f};
        data.setSize(radius);
        return data;
    }

    // Built from the lights manager of the base fixture, which exists before the members of this
    // class.
    LightMembers realLights{lights};
    Scene* scene = nullptr;
};

TEST_F(LightObjectTest, HollywoodLightsDrawThreeDimmingPassesAndOthersOne)
{
    KzLight_POINT plain = point("plain", 2);
    KzLight_POINT hollywood = point("stage", 2);
    hollywood.mode = KzLight::MODE_HOLLYWOOD;
    struct Case {
        Light* light;
        int32_t passes;
        std::vector<float> factors;
    } cases[] = {{light(plain, "plain"), 1, {1.0f}}, {light(hollywood, "stage"), 3, {0.7f, 0.4f, 0.2f}}};
    for (const Case& c : cases) {
        c.light->refresh();
        EXPECT_EQ(c.light->passCount(), c.passes);
        for (size_t pass = 0; pass < c.factors.size(); ++pass) {
            Vector3 diffuse;
            Vector3 specular;
            c.light->passColours(int32_t(pass), diffuse, specular);
            EXPECT_FLOAT_EQ(diffuse.x, c.factors[pass]);
            EXPECT_FLOAT_EQ(specular.y, 0.5f * c.factors[pass]);
        }
    }
}

TEST_F(LightObjectTest, HollywoodPassesCircleTheLightAroundTheCamera)
{
    KzLight_POINT data = point("stage", 2);
    data.mode = KzLight::MODE_HOLLYWOOD;
    Light* lamp = light(data);
    Pose pose;
    pose.translation = {10, 4, 0};
    lamp->setPose(pose);
    // Puts the camera at the origin, the centre of the circle, so the expected positions are plain
    // rotations of (10, 4, 0).
    static_cast<SceneCamera*>(scene->activeCamera())->setPose(Pose{});
    lamp->refresh();
    // The camera stands at the origin.
    EXPECT_EQ(lamp->passPose(0).translation, (Vector3{10, 4, 0}));
    const Vector3 first = lamp->passPose(1).translation;
    // Pass 1 turns the light by 120 degrees around the vertical axis: x = 10 * cos 120 = -5 and
    // |z| = 10 * sin 120 = 8.66. The horizontal distance stays 10, while the height drops to a
    // fifth, 4 * 0.2 = 0.8.
    EXPECT_NEAR(first.x, -5.0f, 1e-4f);
    EXPECT_NEAR(first.y, 0.8f, 1e-4f);
    // The direction of the turn is left open here. The last check of pass 2 then requires the
    // opposite side, so the two passes lie on either side of the light.
    EXPECT_NEAR(std::abs(first.z), 8.660254f, 1e-4f);
    const Vector3 second = lamp->passPose(2).translation;
    EXPECT_NEAR(second.x, -5.0f, 1e-4f);
    EXPECT_EQ(second.y, 0.0f);
    EXPECT_NEAR(second.z, -first.z, 1e-4f);
}

TEST_F(LightObjectTest, BoundsFollowTheDataSizeAndTheLargestScale)
{
    // Level 0 would double the radius, and the level is static, so it is fixed before the first
    // setSize.
    KzLight::setDetailsLevel(2);
    Light* lamp = light(point("lamp", 4));
    Pose scaled;
    // Row 0 keeps length 1, so the row lengths are 1, 3 and 2. setTransform moves them into the
    // scale and leaves unit rows in the world pose.
    scaled.rotation.row[1] = {0, 3, 0};
    scaled.rotation.row[2] = {0, 0, 2};
    scaled.translation = {1, 2, 3};
    lamp->setTransform(scaled);
    EXPECT_EQ(lamp->scale(), (Vector3{1, 3, 2}));
    EXPECT_EQ(lamp->worldPose().rotation.row[1], (Vector3{0, 1, 0}));
    lamp->refresh();
    ASSERT_NE(lamp->bounds(), nullptr);
    EXPECT_EQ(lamp->bounds()->kind(), Intersection::Sphere);
    // A sphere can't stretch along one axis, so the largest scale is used: 4 * 3 = 12. The inverse
    // range follows the scaled radius, not the 4 in the data.
    EXPECT_FLOAT_EQ(lamp->bounds()->radius(), 12.0f);
    EXPECT_FLOAT_EQ(lamp->inverseRange(), 1.0f / 12.0f);
    // The light matrix leads from world space to light space, hence the negated position.
    EXPECT_EQ(lamp->lightMatrix().translation, (Vector3{-1, -2, -3}));
    EXPECT_TRUE(lamp->lightFlags() & PassLight::kPoint);

    KzLight_DIRECT direct;
    direct.name = "sun";
    direct.setSize(2);
    direct.setDepth(10);
    Light* sun = light(direct, "sun");
    sun->refresh();
    const auto* box = dynamic_cast<const IntersectionOBBox*>(sun->bounds());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->box().center, (Vector3{0, 0, 5}));
    EXPECT_EQ(box->box().halfExtents, (Vector3{2, 2, 5}));
    // Half the width of 2 on each side gives 1 / (2 * 2) = 0.25, the same projection factor the
    // light data has.
    EXPECT_FLOAT_EQ(sun->lightMatrix().rotation.row[0].x, 0.25f);
    EXPECT_FALSE(sun->lightFlags() & PassLight::kPoint);
}

TEST_F(LightObjectTest, PushTwiceIsRefusedAndTheLightIsListedOnce)
{
    Light* lamp = light(point("lamp", 1));
    ASSERT_TRUE(lamp->push());
    // The refused call must not add a second reference, otherwise one pop would leave the record
    // referenced. The count of 1 below shows this.
    EXPECT_FALSE(lamp->push());
    EXPECT_TRUE(logged("Can't push light [lamp] twice"));
    EXPECT_EQ(lamp->record()->references().count(), 1u);
    const uint32_t usable = Light::kAlive | Light::kShown | Light::kPushed | Light::kReady | Light::kRefresh;
    EXPECT_EQ(lamp->lightFlags() & usable, usable);
    EXPECT_TRUE(lamp->pop());
    // Pop takes away both bits, so a popped light is no longer ready either.
    EXPECT_EQ(lamp->lightFlags() & (Light::kPushed | Light::kReady), 0u);
    EXPECT_EQ(lamp->record()->references().count(), 0u);
    EXPECT_FALSE(lamp->pop());
    EXPECT_TRUE(logged("Can't pop light [lamp]: push first"));
}

TEST_F(LightObjectTest, ShowAsksForARefreshOnlyWhileAlive)
{
    Light* lamp = light(point("lamp", 1));
    for (const bool alive : {true, false}) {
        // Each round starts from known flags. The refresh bit left by the first round can't make
        // the second one, with the light not alive, look right or wrong by chance.
        lamp->setLightFlags(alive ? Light::kAlive : 0u);
        lamp->hide();
        lamp->show();
        EXPECT_EQ((lamp->lightFlags() & Light::kRefresh) != 0, alive);
        EXPECT_TRUE(lamp->lightFlags() & Light::kShown);
    }
}

TEST_F(LightObjectTest, TheLightSetComesFromTheTimeOfDayOrALinkedModel)
{
    KzLight_POINT data = point("lamp", 1);
    // The same name in all four slots makes the result independent of the scene's current time of
    // day.
    data.lightsets = {"cold", "cold", "cold", "cold"};
    Light* lamp = light(data);
    lamp->refresh();
    ASSERT_NE(lamp->currentLightSet(), nullptr);
    EXPECT_EQ(lamp->currentLightSet()->name, "cold");

    // Linked: a model names the set; any other kind gives none.
    for (const auto kind : {GO_MODEL, GO_SPRITE}) {
        // Both targets return "warm" as their set, so the kind alone makes the difference.
        HolderModel target(kind, "target");
        ASSERT_TRUE(lamp->link().set(nullptr, &target, Pose{}));
        lamp->refresh();
        if (kind == GO_MODEL) {
            ASSERT_NE(lamp->currentLightSet(), nullptr);
            EXPECT_EQ(lamp->currentLightSet()->name, "warm");
        } else {
            // The set from the round before is dropped as well: refresh stores null instead of
            // keeping "warm".
            EXPECT_EQ(lamp->currentLightSet(), nullptr);
        }
    }
}

TEST_F(LightObjectTest, AMissingLightSetIsReported)
{
    KzLight_POINT data = point("lamp", 1);
    // Only the slot for the scene's current light mode is filled, since that is the one refresh
    // looks up.
    data.lightsets[size_t(scene->lightMode())] = "nowhere";
    light(data)->refresh();
    EXPECT_TRUE(logged("Invalid lightset [nowhere] in light [lamp]"));
}

TEST_F(LightObjectTest, ShadowValuesComeFromTheLightSetOrTheirDefaults)
{
    LightSet bright;
    bright.name = "bright";
    // Three different numbers, so that a swapped field shows. Power becomes the strength, density
    // the exponent and length the base.
    bright.shadowPower = 3.0f;
    bright.shadowDensity = 4.0f;
    bright.shadowLength = 5.0f;
    bright.shadowColour = {0.1f, 0.2f, 0.3f};
    MemoryStream record;
    StreamWriter out(record);
    bright.write(out);
    MemoryStream packed;
    // Packs the written set in memory so that it can be loaded from the package like any other
    // ".ls" file.
    record.writePacked(packed, true, 9);
    ASSERT_TRUE(buildPackage({file(".ls", "bright", bytesOf(packed))}));

    Light* plain = light(point("plain", 1), "plain");
    plain->refresh();
    // This light names no set, so the values are the built-in ones: 1, 16 and 2.
    const Light::ShadowParameters defaults = plain->shadowParameters();
    EXPECT_EQ(defaults.strength, 1.0f);
    EXPECT_EQ(defaults.exponent, 16.0f);
    EXPECT_EQ(defaults.base, 2.0f);

    KzLight_POINT data = point("lit", 1);
    data.lightsets = {"bright", "bright", "bright", "bright"};
    Light* lit = light(data, "lit");
    lit->refresh();
    const Light::ShadowParameters fromSet = lit->shadowParameters();
    EXPECT_EQ(fromSet.strength, 3.0f);
    EXPECT_EQ(fromSet.exponent, 4.0f);
    EXPECT_EQ(fromSet.base, 5.0f);
    EXPECT_EQ(fromSet.colour, (Vector3{0.1f, 0.2f, 0.3f}));
}

TEST_F(LightObjectTest, ALightWithoutDataIsSkippedAndSaysSoOnce)
{
    // Nothing was registered under this name, so findOrCreate returns a record without a loaded
    // light.
    Light bare(scene, &lights.findOrCreate("town.nothing"), "bare");
    EXPECT_EQ(bare.lightData(2), nullptr);
    EXPECT_EQ(bare.lightData(2), nullptr);
    EXPECT_FALSE(bare.applyFixedFunction(0));
    // Three calls above meet the missing data, yet the message may appear once. Without that limit
    // a light drawn each frame would fill the log.
    size_t said = 0;
    for (const auto& r : log.records())
        said += r.text.find("Can't validate light: resource not loaded at this time") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

TEST_F(LightObjectTest, RenameRefusesANameAnotherLightHas)
{
    light(point("lamp", 1), "lamp");
    Light* other = light(point("torch", 1), "torch");
    // Rename returns true even when it refuses, so the result doesn't tell whether the name
    // changed. The name itself has to be checked.
    EXPECT_TRUE(other->rename("lamp"));
    EXPECT_TRUE(logged("Light with name [torch] already exist in this scene"));
    EXPECT_EQ(other->lightName(), "torch");
    EXPECT_TRUE(other->rename("candle"));
    // The scene finds the light under its new name, so its lookup follows the rename.
    EXPECT_EQ(scene->findLight("candle"), other);
}

TEST_F(LightObjectTest, TheSceneDataLightsBecomeLightObjects)
{
    MemoryStream record;
    ASSERT_GT(KzLight::writeBinary(record, point("lamp", 3)), 0);
    Bytes inn;
    // The last value, 1, is the number of light records, and the light's bytes follow it directly.
    // The zeros after them leave the remaining lists empty.
    inn.u32(KzSceneDataInstance::kMagic).name8("inn").u32(0).u32(0).u32(1);
    const std::vector<uint8_t> lightBytes = bytesOf(record);
    inn.data.insert(inn.data.end(), lightBytes.begin(), lightBytes.end());
    inn.u32(0).u32(0).u32(0);
    ASSERT_TRUE(buildPackage({file(".ms4", "inn", inn.data), file(".sky", "inn", skyFile()),
                              file(".ls", "inn_default", lightSetFile("inn_default"))}));
    Scene* made = makeScene("inn");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(logged("Scene lights created"));
    // Lights from scene data are named with the scene and the light joined by a dot.
    auto* lamp = dynamic_cast<Light*>(made->findLight("inn.lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->parentSceneId(), made->id());
    EXPECT_FLOAT_EQ(lamp->record()->entry().data()->light->size(), 3.0f);
    // TearDown destroys the fixture's own scene, so this second one is destroyed here.
    destroy(made);
}

// A saved light from its table: flags, name, scale, world pose, light matrix, the three
// scales, the bounds (kind 4: none) and the light-set name.
Bytes savedLight(uint32_t flags, std::string_view set, uint32_t boundsKind = 4)
{
    Bytes b;
    // The length of 5 counts the letters of "lampy" without a closing zero, unlike a texture name
    // in a light record.
    b.u32(flags).u16(5).text("lampy").f32(1).f32(2).f32(3).identityPose(7, 8, 9).identityPose(-7, -8, -9);
    b.f32(0.5f).f32(0.75f).f32(0.25f).u32(boundsKind);
    // A box writes its own bytes between the kind and the set name. Without bounds the name
    // follows the kind directly.
    if (boundsKind == Intersection::Box) {
        IntersectionOBBox box;
        MemoryStream record;
        box.write(record);
        const std::vector<uint8_t> bytes = bytesOf(record);
        b.data.insert(b.data.end(), bytes.begin(), bytes.end());
    }
    b.name8(set);
    return b;
}

TEST_F(LightObjectTest, TheSavedRecordReadsFieldByFieldAndWritesTheSameBytes)
{
    Light* lamp = light(point("lamp", 1));
    const uint32_t flags = Light::kAlive | Light::kShown | Light::kPointLight | Light::kReady;
    const Bytes saved = savedLight(flags | Light::kPushed, "warm");
    MemoryStream in = saved.stream();
    ASSERT_EQ(lamp->readState(in), int32_t(saved.data.size()));
    EXPECT_EQ(lamp->lightName(), "lampy");
    EXPECT_EQ(lamp->lightFlags(), flags); // a loaded light is not pushed
    EXPECT_EQ(lamp->scale(), (Vector3{1, 2, 3}));
    EXPECT_EQ(lamp->worldPose().translation, (Vector3{7, 8, 9}));
    EXPECT_EQ(lamp->lightMatrix().translation, (Vector3{-7, -8, -9}));
    EXPECT_EQ(lamp->specularScale, 0.75f);
    // The value comes from the record. The light's data has radius 1, which would give 1.0, so
    // reading doesn't recompute it.
    EXPECT_EQ(lamp->inverseRange(), 0.25f);
    EXPECT_EQ(lamp->bounds(), nullptr);
    ASSERT_NE(lamp->currentLightSet(), nullptr);
    EXPECT_EQ(lamp->currentLightSet()->name, "warm");

    MemoryStream out;
    ASSERT_EQ(lamp->writeState(out), int32_t(saved.data.size()));
    // The bytes equal a record made without kPushed, as that bit was dropped on reading.
    EXPECT_EQ(bytesOf(out), savedLight(flags, "warm").data);

    // An empty light-set name keeps the set the light has.
    const Bytes unnamed = savedLight(flags, "");
    MemoryStream again = unnamed.stream();
    ASSERT_EQ(lamp->readState(again), int32_t(unnamed.data.size()));
    ASSERT_NE(lamp->currentLightSet(), nullptr);
    EXPECT_EQ(lamp->currentLightSet()->name, "warm");
}

TEST_F(LightObjectTest, ARefreshedLightRoundTripsWithItsBounds)
{
    Light* lamp = light(point("lamp", 4));
    lamp->refresh();
    MemoryStream saved;
    const int32_t written = lamp->writeState(saved);
    ASSERT_GT(written, 0);
    Light copy(scene, lamp->record(), nullptr);
    // Writing left the position at the end, so the stream is rewound before it is read.
    saved.setPosition(0);
    ASSERT_EQ(copy.readState(saved), written);
    ASSERT_NE(copy.bounds(), nullptr);
    EXPECT_EQ(copy.bounds()->kind(), Intersection::Sphere);
    EXPECT_FLOAT_EQ(copy.bounds()->radius(), 4.0f);
    // The flags can match in full because the light was never pushed; a pushed bit would be lost
    // on reading.
    EXPECT_EQ(copy.lightFlags(), lamp->lightFlags());
}

TEST_F(LightObjectTest, BoundsOfTheWrongKindAreMadeAgainAndShortRecordsFail)
{
    Light* lamp = light(point("lamp", 2));
    // A point light needs a sphere, but the record says its derived values are present and brings
    // a box.
    const Bytes boxed = savedLight(Light::kAlive | Light::kPointLight | Light::kDerived, "", Intersection::Box);
    MemoryStream in = boxed.stream();
    ASSERT_EQ(lamp->readState(in), int32_t(boxed.data.size()));
    // The box is read to its end, so the byte count is right, and then thrown away. The light
    // stays without bounds until the next sub-step acts on the refresh bit and makes a sphere.
    EXPECT_EQ(lamp->bounds(), nullptr);
    EXPECT_TRUE(lamp->lightFlags() & Light::kRefresh);
    lamp->subStepUpdate(FrameTimeStep{}, 0);
    ASSERT_NE(lamp->bounds(), nullptr);
    EXPECT_EQ(lamp->bounds()->kind(), Intersection::Sphere);

    const Bytes saved = savedLight(Light::kAlive, "warm");
    // Cuts the record at each length from 0 to one byte short of the whole, so a missing check on
    // any single field would show. The non-empty set name makes the last bytes matter too.
    for (size_t size = 0; size < saved.data.size(); ++size) {
        MemoryStream cut(static_cast<const void*>(saved.data.data()), int32_t(size));
        EXPECT_LT(lamp->readState(cut), 0) << size;
    }
}

} // namespace
} // namespace qm::test
