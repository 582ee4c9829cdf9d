/*
 * Checks how a camera finds the areas it can see, walking through open portals from the areas it
 * stands in, and how that decides which object elements are drawn. Objects register with the
 * visibility block, which sorts their elements into areas. A frame then sizes the camera's records
 * to the scene, fills them by the walk and applies the result to the elements, in that order. The
 * first tests build areas and portals by hand; the last ones make scenes with qm-mkdata and let
 * the scene's late update do the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "PortalCrowd.h"
#include "PvsTestModel.h"
#include "SceneFixture.h"
#include "camera/SceneCamera.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "scene/CameraVisibility.h"
#include "scene/pvs/ScenePvs.h"
#include "support/LogCapture.h"
#include "support/ToolRun.h"

namespace qm::test {
namespace {

// extents are half sizes, so {5, 5, 5} gives a box 10 units wide around centre.
std::unique_ptr<IntersectionOBBox> box(const Vector3& centre, const Vector3& extents)
{
    auto b = std::make_unique<IntersectionOBBox>();
    Pose at;
    at.translation = centre;
    b->setMatrixAndExtents(at, extents);
    return b;
}

// Areas in a row along +x, 10 units apart (each 10 wide); portal i joins areas i and i+1
// at x = 5 + 10 i.
void rowOfAreas(ScenePvs& pvs, int32_t count)
{
    // Area and portal numbers come from the loop counter, so pvs must hold no areas or portals
    // yet.
    for (int32_t i = 0; i < count; ++i) {
        auto area = std::make_unique<PvsArea>(&pvs);
        area->name = "area" + std::to_string(i);
        area->boxes.push_back(box({10.0f * float(i), 0, 0}, {5, 5, 5}));
        pvs.areas.push_back(std::move(area));
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        auto portal = std::make_unique<PvsPortal>(&pvs);
        portal->name = "portal" + std::to_string(i);
        portal->box.setMatrixAndExtents(box({5.0f + 10.0f * float(i), 0, 0}, {0.1f, 2, 2})->matrix(), {0.1f, 2, 2});
        portal->sides[0].area = i;
        portal->sides[1].area = i + 1;
        // Both neighbours list the portal, so the walk can pass it in either direction.
        pvs.areas[size_t(i)]->portals.push_back(i);
        pvs.areas[size_t(i + 1)]->portals.push_back(i);
        pvs.portals.push_back(std::move(portal));
    }
}

class CameraVisibilityTest : public ::testing::Test {
protected:
    bool logged(const std::string& text) const
    {
        const auto texts = log.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Resizing comes first because the tests add areas, portals and objects after walk was
    // constructed.
    void frame()
    {
        walk.resize();
        walk.testPortals();
        walk.applyObjectVisibility();
    }
    std::vector<bool> areasSeen() const
    {
        std::vector<bool> seen;
        for (const auto& record : walk.areaRecords())
            seen.push_back(record.visible);
        return seen;
    }

    LogCapture log;
    ScenePvs pvs;
    PortalViewpoint camera;
    // Has to stay below camera and pvs, from which it is constructed.
    CameraVisibility walk{camera, pvs};
};

TEST_F(CameraVisibilityTest, WithoutAreasEveryElementIsDrawnThroughAllVisible)
{
    // The second element lies 50 units away, but without areas there is nothing to sort it into
    // and nothing to cull it by.
    PvsModel crate("crate", {{0, 0, 0}, {50, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(crate));
    EXPECT_TRUE(pvs.objects[0]->elements[0].areas.empty());
    frame();
    EXPECT_TRUE(walk.allVisible());
    EXPECT_TRUE(pvs.elementVisible(0, 0));
    EXPECT_TRUE(pvs.elementVisible(0, 1));
}

TEST_F(CameraVisibilityTest, RegistrationIsRefusedTwiceAndForOtherKinds)
{
    rowOfAreas(pvs, 2);
    PvsModel crate("crate", {{0, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(crate));
    EXPECT_FALSE(pvs.registerObject(crate));
    EXPECT_TRUE(logged("Can't register object [crate] in PVS: already exist"));
    EXPECT_EQ(pvs.objects.size(), 1u);

    PvsModel sprite("moon", {{0, 0, 0}}, GO_SPRITE);
    EXPECT_FALSE(pvs.registerObject(sprite));
    EXPECT_TRUE(logged("Invalid object type for PVS: [sprite(moon)]"));
    EXPECT_EQ(pvs.objects.size(), 1u);
}

TEST_F(CameraVisibilityTest, AnElementJoinsAnAreaAtAnyOfItsBoxesButNeverWhereExcluded)
{
    // Three separate boxes form one area. The crate's first element at x = 30 lies only in the
    // last of them, its second at x = 0 in none.
    auto hall = std::make_unique<PvsArea>(&pvs);
    hall->boxes.push_back(box({-20, 0, 0}, {1, 1, 1}));
    hall->boxes.push_back(box({-10, 0, 0}, {1, 1, 1}));
    hall->boxes.push_back(box({30, 0, 0}, {1, 1, 1}));
    // Given by name before the lamp exists, hence index -1; registering the lamp as the second
    // object fills in 1.
    hall->excluded.push_back({-1, "lamp"});
    pvs.areas.push_back(std::move(hall));

    PvsModel crate("crate", {{30, 0, 0}, {0, 0, 0}});
    PvsModel lamp("lamp", {{30, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(crate));
    ASSERT_TRUE(pvs.registerObject(lamp));
    EXPECT_EQ(pvs.objects[0]->elements[0].areas, std::vector<int32_t>{0});
    EXPECT_TRUE(pvs.objects[0]->elements[1].areas.empty());
    EXPECT_EQ(pvs.areas[0]->excluded[0].index, 1);
    EXPECT_TRUE(pvs.objects[1]->elements[0].areas.empty());

    // Moving out removes the area; the excluded lamp stays out however it moves.
    Pose away;
    away.translation = {100, 0, 0};
    crate.elements[0]->setMatrixAndSize(away, 0.5f);
    // updateObject sorts the elements into areas again from where they are now.
    EXPECT_FALSE(pvs.updateObject(crate));
    EXPECT_TRUE(pvs.objects[0]->elements[0].areas.empty());
    EXPECT_FALSE(pvs.updateObject(lamp));
    EXPECT_TRUE(pvs.objects[1]->elements[0].areas.empty());
}

TEST_F(CameraVisibilityTest, UnregisteringEmptiesTheSlotAndClearsTheReferences)
{
    rowOfAreas(pvs, 2);
    // The door and the hidden object are given by name; registering an object of that name fills
    // in its index.
    pvs.portals[0]->door.name = "gate";
    pvs.areas[1]->hiddenInside.push_back({-1, "gate"});
    PvsModel gate("gate", {{5, 0, 0}});
    PvsModel crate("crate", {{10, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(gate));
    EXPECT_EQ(pvs.portals[0]->door.index, 0);
    EXPECT_EQ(pvs.objects[0]->hideIn, std::vector<int32_t>{1});
    pvs.unregisterObject(gate);
    EXPECT_EQ(gate.pvsIndex(), -1);
    // The slot is emptied and not erased, so the indices of other objects stay valid. It is not
    // used again either: the crate gets slot 1.
    EXPECT_EQ(pvs.objects[0], nullptr);
    EXPECT_EQ(pvs.portals[0]->door.index, -1);
    EXPECT_EQ(pvs.areas[1]->hiddenInside[0].index, -1);
    ASSERT_TRUE(pvs.registerObject(crate));
    EXPECT_EQ(crate.pvsIndex(), 1);
    EXPECT_EQ(pvs.objects.size(), 2u);
    EXPECT_EQ(pvs.objects[0], nullptr);
}

TEST_F(CameraVisibilityTest, TheWalkFollowsOpenPortalsInViewAndADoorThatStoppedBlocks)
{
    rowOfAreas(pvs, 3);
    // Portal 1 joins areas 1 and 2 at x = 15, so this door decides about area 2 alone.
    pvs.portals[1]->door.name = "gate";
    PvsModel gate("gate", {{15, 0, 0}});
    PvsModel crate("crate", {{20, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(gate));
    ASSERT_TRUE(pvs.registerObject(crate));
    EXPECT_EQ(pvs.objects[1]->elements[0].areas, std::vector<int32_t>{2});

    frame();
    EXPECT_FALSE(walk.allVisible());
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{0});
    EXPECT_EQ(areasSeen(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(walk.portalRecords()[1].seenThrough, std::vector<int32_t>{0});
    EXPECT_TRUE(pvs.elementVisible(1, 0));

    // A door that animates leaves its portal open. Once it stands still it shuts portal 1, and
    // with it area 2, where the crate is.
    gate.animating = false;
    EXPECT_FALSE(pvs.isPortalOpen(1));
    frame();
    EXPECT_EQ(areasSeen(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(walk.portalVisible(1));
    EXPECT_FALSE(pvs.elementVisible(1, 0));

    // Looking away, no portal is in view.
    gate.animating = true;
    Pose back = lookingAlongX({0, 0, 0});
    // Rows 0 and 2 are set for a view along -x. The position is unchanged, so area 0 still holds
    // the camera and is the only one seen.
    back.rotation.row[0] = {0, 0, -1};
    back.rotation.row[2] = {1, 0, 0};
    camera.place(back);
    frame();
    EXPECT_EQ(areasSeen(), (std::vector<bool>{true, false, false}));
}

TEST_F(CameraVisibilityTest, OutsideEveryAreaTheCameraSeesAllOrKeepsItsLastAreas)
{
    rowOfAreas(pvs, 2);
    PvsModel crate("crate", {{10, 0, 0}, {100, 0, 0}});
    ASSERT_TRUE(pvs.registerObject(crate));
    // x = -50 is outside both areas, and with no earlier area to fall back on everything counts as
    // visible.
    camera.place(lookingAlongX({-50, 0, 0}));
    frame();
    EXPECT_TRUE(walk.allVisible());
    EXPECT_TRUE(pvs.elementVisible(0, 0));
    EXPECT_TRUE(pvs.elementVisible(0, 1)); // in no area: drawn because everything is

    camera.place(lookingAlongX({10, 0, 0}));
    frame();
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{1});
    // Now that an area holds the camera, an element that lies in no area is culled.
    EXPECT_FALSE(pvs.elementVisible(0, 1));
    // Outside again, but this time area 1 is remembered and the walk starts from there.
    camera.place(lookingAlongX({50, 0, 0}));
    frame();
    EXPECT_FALSE(walk.allVisible());
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{1});
    EXPECT_TRUE(pvs.elementVisible(0, 0));
}

TEST_F(CameraVisibilityTest, APortalToNowhereFirstEndsTheWalkFromThatArea)
{
    rowOfAreas(pvs, 2);
    auto outside = std::make_unique<PvsPortal>(&pvs);
    outside->box.setMatrixAndExtents(box({-5, 0, 0}, {0.1f, 2, 2})->matrix(), {0.1f, 2, 2});
    outside->sides[0].area = 0;
    outside->sides[1].area = -1;
    pvs.portals.push_back(std::move(outside));
    // Portal 1 goes to the front of the list. Its side -1 ends the walk from area 0 before portal
    // 0 is tried, even though it lies behind the camera at x = -5, so area 1 stays unseen.
    pvs.areas[0]->portals.insert(pvs.areas[0]->portals.begin(), 1);
    frame();
    EXPECT_EQ(areasSeen(), (std::vector<bool>{true, false}));
}

TEST_F(CameraVisibilityTest, APortalReachedTwoWaysListsBothAndNoPortalIsWalkedBack)
{
    // Area 0 opens into areas 1 and 2 side by side through portals 0 and 1; both list
    // portal 2, so it is reached through either. Area 1 leads back through portal 0 only
    // on paths that have not passed it.
    for (const Vector3& centre : {Vector3{0, 0, 0}, Vector3{10, 0, -3}, Vector3{10, 0, 3}, Vector3{20, 0, 0}}) {
        auto area = std::make_unique<PvsArea>(&pvs);
        area->boxes.push_back(box(centre, {5, 5, 3}));
        pvs.areas.push_back(std::move(area));
    }
    struct Join {
        int32_t a, b;
        Vector3 centre;
    };
    // Portal 2 has areas 1 and 3 as its sides; area 2 gets it only in its list, after the loop.
    for (const Join& j : {Join{0, 1, {5, 0, -1}}, Join{0, 2, {5, 0, 1}}, Join{1, 3, {15, 0, 0}}}) {
        auto portal = std::make_unique<PvsPortal>(&pvs);
        portal->box.setMatrixAndExtents(box(j.centre, {0.1f, 2, 2})->matrix(), {0.1f, 2, 2});
        portal->sides[0].area = j.a;
        portal->sides[1].area = j.b;
        // Taken before the push_back, so it is the slot the portal is about to get.
        const auto index = int32_t(pvs.portals.size());
        pvs.areas[size_t(j.a)]->portals.push_back(index);
        pvs.areas[size_t(j.b)]->portals.push_back(index);
        pvs.portals.push_back(std::move(portal));
    }
    pvs.areas[2]->portals.push_back(2);
    frame();
    EXPECT_EQ(areasSeen(), (std::vector<bool>{true, true, true, true}));
    std::vector<int32_t> seen = walk.portalRecords()[2].seenThrough;
    // Sorted because the order in which the walk arrives is not part of the check.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(walk.portalRecords()[0].seenThrough.empty()); // not reached again from area 1
}

// A camera standing in twelve portals between two areas that both hold it: every ordering of
// them is a path, yet each is passed once, and what lies ahead and behind is told apart.
TEST(CameraVisibilityCrowd, PortalsThatAllHoldTheCameraArePassedOnceAFrame)
{
    // Twelve portals have 12! = 479001600 orderings, so a walk that tried each of them would not
    // end within a test's time.
    PortalCrowd crowd(12);
    // One resize serves both frames. The second frame has to give the same result, so nothing left
    // from the first may disturb it.
    crowd.walk.resize();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(crowd.walk.testPortals());
        EXPECT_EQ(crowd.walk.currentAreas(), (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(crowd.seenAreas(), crowd.expectedAreas());
        EXPECT_EQ(crowd.seenPortals(), crowd.expectedPortals());
    }
    // The portal ahead was reached through every portal of the crowd.
    EXPECT_EQ(crowd.walk.portalRecords()[12].seenThrough.size(), 12u);
}

// The save form from its table: flags, area records, portal records, current areas.
Bytes visibilityRecord(int32_t current)
{
    Bytes b;
    // Two flag bytes, then the area count and five bytes for each of two areas: 16 bytes. The
    // portal part takes 13 and the current areas 8, which makes 37. The seen-through index starts
    // at byte 16 + 4 + 1 + 4 = 25.
    b.u8(0).u8(1).u32(2).u8(1).u32(0).u8(0).u32(0);
    b.u32(1).u8(1).u32(1).i32(0);
    b.u32(1).i32(current);
    return b;
}

TEST_F(CameraVisibilityTest, TheSavedRecordRoundTripsAndBadIndicesFailTheRead)
{
    rowOfAreas(pvs, 2);
    const Bytes saved = visibilityRecord(1);
    MemoryStream in = saved.stream();
    ASSERT_EQ(walk.read(in), int32_t(saved.data.size()));
    EXPECT_TRUE(walk.sized());
    EXPECT_TRUE(walk.matchesScene());
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{1});
    EXPECT_EQ(walk.portalRecords()[0].seenThrough, std::vector<int32_t>{0});
    MemoryStream out;
    ASSERT_EQ(walk.write(out), int32_t(saved.data.size()));
    EXPECT_EQ(bytesOf(out), saved.data);

    Bytes badPortal = saved;
    badPortal.data[25] = 4; // seen through portal 4 of one
    struct Case {
        // The row has two areas, so 2 is one past the last index and -1 is below the first.
        Bytes bytes;
    } bad[] = {{visibilityRecord(2)}, {visibilityRecord(-1)}, {badPortal}};
    for (const Case& c : bad) {
        MemoryStream stream = c.bytes.stream();
        EXPECT_LT(walk.read(stream), 0);
    }
    // Each shorter prefix, from 0 to 36 bytes, has to fail as well.
    for (size_t size = 0; size < saved.data.size(); ++size) {
        MemoryStream cut(static_cast<const void*>(saved.data.data()), int32_t(size));
        EXPECT_LT(walk.read(cut), 0) << size;
    }
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{1}); // failed reads change nothing
}

// Members whose models register in the scene's visibility block where they are placed.
class PvsMembers : public TestMembers {
public:
    GameObject* createModel(Scene& scene, const char*, const char* name) override
    {
        // Made without elements, as the pose is not known yet. The scene is remembered because
        // initializeModel is not given one.
        auto* model = new PvsModel(name, {});
        scenes[model] = &scene;
        models.push_back(model);
        return model;
    }
    bool initializeModel(GameObject& object, const Pose& pose, uint32_t) override
    {
        auto& model = static_cast<PvsModel&>(object);
        // The element has to be in place before registerObject, which sorts it into areas. object
        // must come from createModel, both for the cast and for the scene lookup.
        model.elements.push_back(std::make_unique<IntersectionSphere>());
        model.elements.back()->setMatrixAndSize(pose, 0.5f);
        return scenes[&model]->visibility().registerObject(model);
    }
    PvsModel* model(const std::string& name)
    {
        // The first model of that name in order of creation is answered, or null without a match.
        for (PvsModel* m : models)
            if (name == m->name())
                return m;
        return nullptr;
    }

    std::map<GameObject*, Scene*> scenes;
    std::vector<PvsModel*> models;
};

class SceneVisibilityTest : public SceneFixture {
protected:
    // Makes each scene from its text with qm-mkdata, into one package.
    void packScenes(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        std::vector<PackageWriter::File> files;
        for (const auto& [name, text] : texts) {
            writeText(folder, name + ".txt", text);
            // If the tool fails, its output goes into the message. The assertion ends only this
            // helper, so the tests check for themselves that the scene opened.
            ASSERT_EQ(runTool(folder, "qm-mkdata", "scene " + name + ".txt " + name + ".ms4"), 0)
                << readText(folder, "out.txt");
            const std::string made = readText(folder, name + ".ms4");
            // Each scene goes in as three files: the made .ms4, a sky of the same name and a light
            // set, which for keep is keep_default.
            files.push_back(file(".ms4", name, std::vector<uint8_t>(made.begin(), made.end())));
            files.push_back(file(".sky", name, skyFile()));
            files.push_back(file(".ls", name + "_default", lightSetFile(name + "_default")));
        }
        ASSERT_TRUE(buildPackage(files));
    }
    // The scene with models that register where they stand, its camera at the origin
    // looking along +x.
    Scene* openScene(const std::string& name)
    {
        // Set before makeScene, since the models are made while the scene is built.
        sceneContext.members = &pvsMembers;
        Scene* scene = makeScene(name.c_str());
        if (scene)
            static_cast<SceneCamera*>(scene->activeCamera())->setPose(lookingAlongX({0, 0, 0}));
        return scene;
    }
    void TearDown() override
    {
        // pvsMembers is destroyed before the base part of the fixture, so the context is pointed
        // away from it before the base's TearDown runs.
        sceneContext.members = &members;
        SceneFixture::TearDown();
    }

    PvsMembers pvsMembers;
};

// A scene made by qm-mkdata: a hall and a cellar beyond a gate, a crate in the cellar.
TEST_F(SceneVisibilityTest, AreasBehindAClosedDoorAreCulled)
{
    // The hall reaches from x = -5 to 5 and the cellar from 5 to 15. The arch joins them at x = 5
    // and is shut when the gate stands still; the crate is in the middle of the cellar.
    packScenes({{"keep", "name Keep\nobject gate gate_model 5 0 0\nobject crate crate_model 10 0 0\n"
                         "area hall box 0 0 0 5 5 5\narea cellar box 10 0 0 5 5 5\n"
                         "portal arch hall cellar 5 0 0 0.1 2 2 door gate\n"}});
    Scene* keep = openScene("keep");
    ASSERT_NE(keep, nullptr);
    auto* camera = static_cast<SceneCamera*>(keep->activeCamera());
    PvsModel* gate = pvsMembers.model("gate");
    PvsModel* crate = pvsMembers.model("crate");
    ASSERT_TRUE(gate && crate);
    const int32_t index = crate->pvsIndex();
    ASSERT_GE(index, 0);

    FrameTimeStep step;
    keep->subStepLateUpdate(step, 0);
    EXPECT_TRUE(keep->visibility().elementVisible(index, 0)); // the gate is moving
    gate->animating = false;
    keep->subStepLateUpdate(step, 0);
    EXPECT_FALSE(keep->visibility().elementVisible(index, 0));
    EXPECT_TRUE(camera->visibility().areaVisible(0));
    EXPECT_FALSE(camera->visibility().areaVisible(1));

    // The camera's record goes into the scene's save state with it.
    MemoryStream saved;
    ASSERT_GT(camera->write(saved), 0);
    saved.setPosition(0);
    SceneCamera copy(*keep, "");
    ASSERT_GT(copy.read(saved), 0);
    EXPECT_TRUE(copy.visibilityMatchesScene());
    // The copy has run no walk of its own, so the hidden cellar comes from the saved record.
    EXPECT_FALSE(copy.visibility().areaVisible(1));
    destroy(keep);
}

// A room (A) with two windows: the left one (p1) looks straight into a hall (B), the right
// one (p2) into an alcove (C) that opens into the same hall (p3). The hall's far side is
// open (p4) onto a court (D) whose right wall has a door (p5) into a shed (E). The shed is
// seen only along p2, p3, p4, p5: the shorter way into the court, through p1, looks away
// from its door.
TEST_F(SceneVisibilityTest, AShorterWayIntoARoomHidesNothingTheLongerWaySees)
{
    // Areas are numbered in the order given, A to E as 0 to 4. B needs two boxes because C takes
    // the corner between it and the right window.
    const std::string areas = "area A box 0 0 0 5 5 6\n"
                              "area B box 12.5 0 -5 7.5 5 5 box 14 0 5 6 5 5\n"
                              "area C box 6.5 0 4 1.5 5 4\n"
                              "area D box 25 0 0 5 5 10\n"
                              "area E box 25 0 15 5 5 5\n";
    // The line from the origin to (24, 0, 10) in the shed's door shows that the long way is open:
    // it passes x = 5 at z = 2.1 inside p2, x = 8 at z = 3.3 inside p3 and x = 20 at z = 8.3
    // inside p4. Lines through p1 have z below zero and never come to the door at z = 10.
    const std::string ways = "portal p2 A C 5 0 3 0.1 2 1\n"
                             "portal p3 C B 8 0 4 0.1 2 3\n"
                             "portal p4 B D 20 0 0 0.1 4 10\n"
                             "portal p5 D E 25 0 10 3 2 0.1\n";
    const std::string cart = "object cart cart_model 25 0 15\n";
    // The scenes differ in p1 only. yard shows that the long way alone reaches the shed; court
    // puts the shorter way in front of it, which must not take the shed away.
    packScenes({{"court", "name court\n" + cart + areas + "portal p1 A B 5 0 -3 0.1 2 1\n" + ways},
                {"yard", "name yard\n" + cart + areas + ways}});
    for (const std::string name : {"yard", "court"}) {
        Scene* court = openScene(name);
        ASSERT_NE(court, nullptr);
        PvsModel* cart = pvsMembers.model("cart");
        ASSERT_NE(cart, nullptr);
        FrameTimeStep step;
        court->subStepLateUpdate(step, 0);
        const CameraVisibility& seen = static_cast<SceneCamera*>(court->activeCamera())->visibility();
        EXPECT_EQ(seen.currentAreas(), std::vector<int32_t>{0});
        EXPECT_TRUE(seen.areaVisible(4)) << name;
        EXPECT_TRUE(court->visibility().elementVisible(cart->pvsIndex(), 0));
        // Both scenes hold a cart and model answers the first of that name, so the list is emptied
        // before the next scene is opened.
        pvsMembers.models.clear();
        destroy(court);
    }
}

} // namespace
} // namespace qm::test
