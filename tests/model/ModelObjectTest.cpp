#include "MeshRig.h"
#include "ModelObjectFixture.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzModelDefault.h"
#include "model/ModelContext.h"
#include "model/ModelLight.h"
#include "model/ObjectScript.h"
#include "model/MeshInstance.h"
#include "objects/ObjectHandle.h"
#include "scene/LightSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace qm {
namespace {

class ModelObjectTest : public test::ModelObjectFixture {
protected:
    int32_t count(const std::string& text) const
    {
        int32_t n = 0;
        for (const LogRecord& r : log.records())
            n += r.text == text ? 1 : 0;
        return n;
    }
    std::vector<uint8_t> saved(Model& m)
    {
        MemoryStream s;
        EXPECT_GT(m.writeState(s), 0);
        std::vector<uint8_t> bytes(size_t(s.size()));
        s.setPosition(0);
        s.read(bytes.data(), int32_t(bytes.size()));
        return bytes;
    }
    // A fresh model of the record reads the bytes: the result of readState.
    int32_t load(ModelDataManager::Record& record, const std::vector<uint8_t>& bytes, Model** out = nullptr)
    {
        models.emplace_back(Model::createModel(host, 1, record, nullptr, true));
        MemoryStream s;
        s.write(bytes.data(), int32_t(bytes.size()));
        s.setPosition(0);
        if (out)
            *out = models.back().get();
        return models.back()->readState(s);
    }
};

TEST_F(ModelObjectTest, NamePrefixesMakeReceptorsAndGridObjectsShownOnlyWithTheirDisplay)
{
    struct Case {
        const char* name;
        uint32_t flag;
        const char* message;
    };
    for (const Case& c : {Case{"shadow_floor", Model::kShadowReceptor, "Registered shadow receptor object [%s] in scene"},
                          Case{"grid_walk", Model::kGridDebug,
                               "Registered path finding grid debug render object [%s] in scene"}}) {
        Model& m = place(chest(), c.name);
        EXPECT_TRUE(m.flags() & c.flag) << c.name;
        char text[160];
        std::snprintf(text, sizeof text, c.message, c.name);
        EXPECT_TRUE(logged(text)) << text;
        EXPECT_FALSE(m.visibilityTest()) << c.name;
        host.receptors = host.grid = true;
        EXPECT_TRUE(m.visibilityTest()) << c.name;
        host.receptors = host.grid = false;
    }
    EXPECT_TRUE(place(chest(), "plain").visibilityTest());
}

TEST_F(ModelObjectTest, SetWorldPoseWithinTheToleranceStoresWithoutMoving)
{
    Model& m = place(chest(), "box");
    const uint32_t updateBits = Model::kMoved | Model::kLightSetDirty | Model::kLightsDirty | Model::kPoseChanged;
    for (auto [delta, moved] : {std::pair{0.0009f, false}, std::pair{0.002f, true}}) {
        m.setFlags(m.flags() & ~updateBits);
        Pose p = m.pose();
        p.translation.x += delta;
        p.rotation.row[1].y -= delta;
        EXPECT_EQ(m.setWorldPose(p), moved) << delta;
        EXPECT_EQ(m.pose(), p);
        EXPECT_EQ((m.flags() & updateBits) != 0, moved) << delta;
    }
}

TEST_F(ModelObjectTest, ZeroLengthRowsKeepUnitAxesAndGiveTheScale)
{
    Model& m = place(chest(), "box");
    Pose matrix;
    matrix.rotation.row[0] = {2.0f, 0.0f, 0.0f};
    matrix.rotation.row[1] = {0.0f, 0.0f, 0.0f};
    Pose out;
    m.setPoseFromMatrix(matrix, out);
    EXPECT_EQ(out.rotation.row[0], (Vector3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(out.rotation.row[1], (Vector3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(m.scale(), (Vector3{2.0f, 1.0f, 1.0f}));
}

TEST_F(ModelObjectTest, TextureSetsReachTheMaterialsAndAnInvalidSetFallsBackToZero)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    ModelElement& body = *m.elements()[0];
    ASSERT_TRUE(m.set_texture(3));
    EXPECT_EQ(body.textureSet(), 3);
    ASSERT_FALSE(body.materials.empty());
    EXPECT_EQ(body.materials[0]->textureVariant(), 3);
    EXPECT_TRUE(body.flags & ModelElement::kPushed);

    EXPECT_TRUE(m.set_texture(100));
    EXPECT_TRUE(logged("Invalid texture set [100] for model [box]: Choice default value"));
    EXPECT_EQ(m.textureSet(), 0);
    EXPECT_EQ(body.materials[0]->textureVariant(), 0);
}

// On a fixed screen (the 2d camera mode) each element takes the draw-order key of its distance
// from the camera, on the scale of the screen's sprites, so that the flat order draws nearer
// elements later among the screen's pictures; elsewhere the key is 0. The camera's view stands
// for the visibility areas there, and the current screen's sprite may hide a model.
TEST_F(ModelObjectTest, OnAFixedScreenElementsAreKeyedByTheirDistanceAndTheScreenMayHideAModel)
{
    ModelDataManager::Record& record = chest();
    // The body's box is centred 10 units in front of the camera, and 5.
    Pose far;
    far.translation = {-1.0f, -2.0f, -3.0f};
    Pose near;
    near.translation = {-1.0f, -2.0f, 2.0f};
    Model& a = place(record, "far", far);
    Model& b = place(record, "near", near);
    ASSERT_TRUE(a.push());
    ASSERT_TRUE(b.push());
    auto& context = static_cast<ModelContext&>(*record.entry().data()->model->gameContext);
    ModelElement& farBody = *a.elements()[0];
    ModelElement& nearBody = *b.elements()[0];

    EXPECT_TRUE(context.isActive());
    EXPECT_EQ(farBody.owner.depthKey, 0);
    host.fixedScreenMode = true;
    EXPECT_TRUE(context.isActive());
    EXPECT_EQ(farBody.owner.depthKey, 100000000 - 100000);
    EXPECT_EQ(nearBody.owner.depthKey, 100000000 - 50000);
    // The farther body is asked for first, at its key.
    const int32_t first = std::max(context.render(1, 0, 0), context.render(2, 0, 0));
    EXPECT_GE(first, farBody.owner.depthKey);
    EXPECT_LT(first, nearBody.owner.depthKey);

    // The screen's sprite hides the near model: none of its elements is drawn, not even those
    // its last test drew.
    host.hiddenOnScreen.insert(&b);
    EXPECT_TRUE(context.isActive());
    EXPECT_EQ(context.elements, std::vector<ModelElement*>{&farBody});
    EXPECT_FALSE(b.flags() & Model::kDrawn);

    // The areas' walk does not reach the bodies: the camera's view decides on the screen.
    host.hiddenOnScreen.clear();
    a.setPvsIndex(0);
    b.setPvsIndex(1);
    host.seenElements.clear();
    EXPECT_TRUE(context.isActive());
    EXPECT_EQ(context.elements.size(), 2u);
    host.view.eye = {0.0f, 0.0f, -20.0f};
    EXPECT_FALSE(context.isActive());
    host.view.eye = {0.0f, 0.0f, 10.0f};
    host.fixedScreenMode = false;
    EXPECT_FALSE(context.isActive());
    EXPECT_EQ(farBody.owner.depthKey, 0);
    a.setPvsIndex(-1);
    b.setPvsIndex(-1);
}

// A distance whose key lies beyond the key's range sorts as the farthest: a model placed
// 1e30 away, or at a distance that is no number at all.
TEST_F(ModelObjectTest, OnAFixedScreenAnElementTooFarForTheKeySortsAsTheFarthest)
{
    ModelDataManager::Record& record = chest();
    host.fixedScreenMode = true;
    for (const float z : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        Pose pose;
        pose.translation = {0.0f, 0.0f, z};
        Model& m = place(record, "far", pose);
        ASSERT_TRUE(m.push());
        static_cast<ModelContext&>(*record.entry().data()->model->gameContext).isActive();
        EXPECT_EQ(m.elements()[0]->owner.depthKey, std::numeric_limits<int32_t>::min()) << z;
        m.pop();
    }
}

TEST_F(ModelObjectTest, AHiddenModelIsNotPushedAndShowingItPushesIt)
{
    ModelDataManager::Record& record = chest();
    Model& m = place(record, "box");
    ASSERT_TRUE(m.setVisible(false));
    EXPECT_FALSE(m.push());
    EXPECT_TRUE(logged("Can't push invisible model: push only at visible phase"));
    EXPECT_FALSE(m.flags() & Model::kPushed);

    ASSERT_TRUE(m.setVisible(true));
    EXPECT_TRUE(m.flags() & Model::kPushed);
    EXPECT_FALSE(m.push());
    EXPECT_TRUE(logged("Can't push object [box] twice"));
}

TEST_F(ModelObjectTest, InstancesOfOneResourceShareOneRenderEntry)
{
    ModelDataManager::Record& record = chest();
    Model& a = place(record, "a");
    Model& b = place(record, "b");
    KzModel& resource = *record.entry().data()->model;
    ASSERT_TRUE(a.push());
    ASSERT_TRUE(b.push());
    ASSERT_NE(resource.gameContext, nullptr);
    auto& context = static_cast<ModelContext&>(*resource.gameContext);
    EXPECT_EQ(context.instances.size(), 2u);
    EXPECT_EQ(host.list.registered().first, host.list.registered().last);
    ASSERT_NE(host.list.registered().first, nullptr);

    EXPECT_TRUE(context.isActive());
    // The shown body element of each instance is drawn; the hidden door is not.
    EXPECT_EQ(context.elements.size(), 2u);

    // The entry's update runs the late sub-step of instances with changes pending only.
    a.setFlags((a.flags() & ~Model::kDrawn) | Model::kStepBit);
    a.setFlags(a.flags() & ~(Model::kLightSetDirty | Model::kVisibilityDirty | Model::kLightsDirty));
    b.setFlags(b.flags() | Model::kStepBit | Model::kLightSetDirty);
    EXPECT_TRUE(context.update(FrameTimeStep{}));
    EXPECT_TRUE(a.flags() & Model::kStepBit);
    EXPECT_FALSE(b.flags() & Model::kStepBit);

    ASSERT_TRUE(a.pop());
    EXPECT_EQ(context.instances.size(), 1u);
    ASSERT_TRUE(b.pop());
    EXPECT_EQ(resource.gameContext, nullptr);
    EXPECT_EQ(host.list.registered().first, nullptr);
}

TEST_F(ModelObjectTest, AnElementHiddenByItsResourceStaysHiddenUntilShown)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    ModelElement& door = *m.elements()[1];
    EXPECT_FALSE(door.flags & (ModelElement::kShown | ModelElement::kPushed));
    m.visibilityTest();
    EXPECT_FALSE(door.flags & ModelElement::kDrawn);

    EXPECT_TRUE(ObjectScript::elementVisible(m, "body"));
    EXPECT_FALSE(ObjectScript::elementVisible(m, "DOOR"));
    EXPECT_TRUE(ObjectScript::elementShow(m, "Door"));
    EXPECT_TRUE(door.flags & ModelElement::kPushed);
    EXPECT_FALSE(ObjectScript::elementVisible(m, "lid"));
    EXPECT_TRUE(logged("ELEMENT_VISIBLE: Can't find element with name [lid] in model [box]"));
}

TEST_F(ModelObjectTest, AnElementShownBeforeItsModelIsPushedIsPushedOnceWithIt)
{
    Model& m = place(chest(), "box");
    EXPECT_TRUE(ObjectScript::elementShow(m, "door"));
    EXPECT_FALSE(m.elements()[1]->flags & ModelElement::kPushed);
    ASSERT_TRUE(m.push());
    EXPECT_TRUE(m.elements()[1]->flags & ModelElement::kPushed);
    EXPECT_FALSE(logged("Can't PUSH model element lod: POP first"));
}

TEST_F(ModelObjectTest, AnOpacityZeroMaterialStaysInvisible)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    Material& material = *m.elements()[0]->materials.at(0);
    m.visibilityTest();
    EXPECT_TRUE(material.flags() & Material::kVisible);
    material.setOpacity(0.0f);
    m.visibilityTest();
    EXPECT_FALSE(material.flags() & Material::kVisible);
}

TEST_F(ModelObjectTest, ALevelWithoutMaterialsLogsExportInvalidEveryFrame)
{
    auto resource = test::twoElementModel();
    resource->elements[0]->levels[0].subsets.clear();
    resource->elements[0]->levels[0].streams.clear();
    resource->elements[0]->levels[0].indices.clear();
    Model& m = place(this->resource("bare", *resource), "bare");
    ASSERT_TRUE(m.push());
    m.visibilityTest();
    m.visibilityTest();
    EXPECT_EQ(count("Required model [bare] element [body] lod [0] mesh: Export invalid"), 2);
}

TEST_F(ModelObjectTest, TheFixedPipelineGivesSkinnedLevelsAMeshInstance)
{
    for (int32_t details : {0, 2}) {
        video.details = details;
        Model& m = place(chest(), details == 0 ? "fixed" : "shaded");
        ASSERT_TRUE(m.push());
        EXPECT_EQ(m.elements()[0]->ownedInstance != nullptr, details == 0) << details;
        EXPECT_TRUE(m.pop());
    }
}

// An arm under a root; vertex 0 hangs on the arm, vertex 1 on the root, and the box on the arm.
std::unique_ptr<KzModelDefault> weightedArm()
{
    auto model = std::make_unique<KzModelDefault>();
    auto element = std::make_unique<KzModelElement>();
    element->name = "body";
    KzMesh& level = element->levels[0];
    test::fillLevel(level, 5, 2, 3, {"root", "arm"});
    level.bones[1].paletteSlot |= 1u << 8;
    KzMeshStream& s = *level.streams[0];
    for (uint32_t v = 0; v < 2; ++v) {
        const float p[3] = {1.0f, 2.0f, 3.0f};
        const uint8_t b[4] = {uint8_t(1 - v), 0, 0, 0};
        const float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        s.set(v, VertexComponent::Position, p);
        s.set(v, VertexComponent::BlendIndices, b);
        s.set(v, VertexComponent::BlendWeights, w);
    }
    level.bounds.halfExtents = {1.0f, 1.0f, 1.0f};
    level.bounds.boneIndex = 1;
    level.subsets[0].material.boneCount = 1;
    model->elements.push_back(std::move(element));
    return model;
}

// A model with more lit elements than one walk of the scene's lights takes: each lit element,
// and no other, holds what its own box collects, asked for in element order.
TEST_F(ModelObjectTest, EachLitElementHoldsTheLightsOfItsOwnBox)
{
    auto model = std::make_unique<KzModelDefault>();
    for (int i = 0; i < 19; ++i) {
        auto element = std::make_unique<KzModelElement>();
        element->name = "part" + std::to_string(i);
        for (KzMesh& level : element->levels)
            test::fillLevel(level, 0, 3, 3, {"root"});
        model->elements.push_back(std::move(element));
    }
    Model& m = place(resource("parts", *model), "parts");
    ASSERT_EQ(m.elements().size(), 19u);
    std::vector<size_t> asked;
    host.lightsFor = [&](const Intersection& volume, std::vector<uint32_t>& out) {
        for (size_t i = 0; i < m.elements().size(); ++i)
            if (&m.elements()[i]->box == &volume) {
                asked.push_back(i);
                out.assign({uint32_t(100 + i), uint32_t(200 + i)});
            }
    };
    std::vector<size_t> lit;
    for (size_t i = 0; i < m.elements().size(); ++i) {
        ModelElement& e = *m.elements()[i];
        const bool takes = i % 3 != 1 && i != 17;
        e.flags = takes ? e.flags | ModelElement::kLitMaterials : e.flags & ~ModelElement::kLitMaterials;
        e.lightHandles = {7u};
        if (takes)
            lit.push_back(i);
    }
    m.setFlags(m.flags() | Model::kVisible | Model::kInView | Model::kLightsDirty);
    m.frameUpdate(FrameTimeStep{}, 0);
    EXPECT_EQ(asked, lit);
    for (size_t i = 0; i < m.elements().size(); ++i) {
        const bool takes = std::find(lit.begin(), lit.end(), i) != lit.end();
        const std::vector<uint32_t> expected =
            takes ? std::vector<uint32_t>{uint32_t(100 + i), uint32_t(200 + i)} : std::vector<uint32_t>{7u};
        EXPECT_EQ(m.elements()[i]->lightHandles, expected) << i;
    }
}

// Matrices, palette entries, skinned vertices and the box are remade only when their inputs
// change: a bone moved after all of them were made (directly, or through its parent), and a
// moved model, still reach every one of them.
TEST_F(ModelObjectTest, MovedBonesAndModelsReachThePaletteTheSkinnedVerticesAndTheBox)
{
    video.details = 0;
    auto resource = weightedArm();
    Model& m = place(this->resource("arm", *resource), "arm");
    ASSERT_TRUE(m.push());
    ModelElement& e = *m.elements()[0];
    ASSERT_NE(e.ownedInstance, nullptr);
    test::MeshRig rig;
    ASSERT_TRUE(rig.started);
    MeshDevice& device = rig.device;
    // The header carries no vertices: the level's data arrives as loading would bring it.
    e.level->streams = std::move(resource->elements[0]->levels[0].streams);
    ASSERT_TRUE(e.ownedInstance->allocate(device));
    ASSERT_FALSE(e.ownedInstance->streams.empty());
    ASSERT_EQ(e.maxBoneWeights, 1);

    AnimationSkeleton& skeleton = m.skeleton();
    const FrameTimeStep step{};
    const auto frame = [&] {
        m.subStepLateUpdate(step, 0);
        m.visibilityTest();
        m.frameUpdate(step, 0);
        m.visibilityTest();
    };
    frame();
    const int32_t root = skeleton.find("root"), arm = skeleton.find("arm");
    ASSERT_GE(root, 0);
    ASSERT_GE(arm, 0);
    const auto vertex = [&](uint32_t v) {
        float p[3];
        e.ownedInstance->streams[0]->get(v, VertexComponent::Position, p);
        return Vector3{p[0], p[1], p[2]};
    };
    const Vector3 p{1.0f, 2.0f, 3.0f};
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Identity bind offsets and skin transform: the entries are the skeleton's matrices.
        EXPECT_EQ(e.bonePalette[0], skeleton.bones()[size_t(root)].matrix);
        EXPECT_EQ(e.bonePalette[1], skeleton.bones()[size_t(arm)].matrix);
        Vector3 onArm = p, onRoot = p;
        transformPoint(onArm, e.bonePalette[1]);
        transformPoint(onRoot, e.bonePalette[0]);
        EXPECT_EQ(vertex(0), onArm);
        EXPECT_EQ(vertex(1), onRoot);
        Pose box = e.bonePalette[1];
        multiplyPoses(box, m.scaledPose());
        EXPECT_EQ(e.box.matrix(), box);
    };

    BoneTransform t = skeleton.bones()[size_t(arm)].current;
    t.translation = {0.0f, 4.0f, 0.0f};
    skeleton.setLocalTransform(arm, t);
    frame();
    EXPECT_EQ(skeleton.bones()[size_t(arm)].matrix.translation, (Vector3{0.0f, 4.0f, 0.0f}));
    check("the arm moved");

    // Only the root moves: the arm's transform is the one its matrix was made from.
    t = skeleton.bones()[size_t(root)].current;
    t.translation = {5.0f, 0.0f, 0.0f};
    skeleton.setLocalTransform(root, t);
    frame();
    EXPECT_EQ(skeleton.bones()[size_t(arm)].matrix.translation, (Vector3{5.0f, 4.0f, 0.0f}));
    check("the root moved");

    // A still frame keeps everything; then the model itself moves.
    frame();
    check("nothing moved");
    Pose moved;
    moved.translation = {0.0f, 0.0f, -7.0f};
    m.setWorldPose(moved);
    frame();
    EXPECT_EQ(e.box.matrix().translation, (Vector3{5.0f, 4.0f, -7.0f}));
    check("the model moved");

    // The level's box and mesh transforms, each edited in place, reach the box as well.
    ASSERT_NE(m.meshData(), nullptr);
    KzMesh& level = m.meshData()->elements[0]->levels[0];
    for (Pose* edited : {&level.bounds.boxTransform, &level.meshTransform}) {
        edited->translation.y += 0.5f;
        frame();
        Pose box = level.bounds.boxTransform;
        multiplyPoses(box, e.bonePalette[1]);
        multiplyPoses(box, level.meshTransform);
        multiplyPoses(box, m.scaledPose());
        EXPECT_EQ(e.box.matrix(), box);
    }
    e.ownedInstance->deallocate();
}

// An element whose skeleton has not changed since its bones were found still skips them; a
// twin that looks at every bone each frame gets the same palette, box and skinned vertices
// through moves, still frames, a move too small to skin, and a bone map made again.
TEST_F(ModelObjectTest, StillBonesSkipTheWalkAndMatchTheWholeWalk)
{
    video.details = 0;
    auto resource = weightedArm();
    ModelDataManager::Record& record = this->resource("arm", *resource);
    Model& fast = place(record, "fast");
    Model& plain = place(record, "plain");
    ASSERT_TRUE(fast.push());
    ASSERT_TRUE(plain.push());
    test::MeshRig rig;
    ASSERT_TRUE(rig.started);
    MeshDevice& device = rig.device;
    ModelElement& f = *fast.elements()[0];
    ModelElement& p = *plain.elements()[0];
    f.level->streams = std::move(resource->elements[0]->levels[0].streams);
    ASSERT_TRUE(f.ownedInstance && f.ownedInstance->allocate(device));
    ASSERT_TRUE(p.ownedInstance && p.ownedInstance->allocate(device));

    const FrameTimeStep step{};
    const auto frame = [&] {
        for (Model* m : {&fast, &plain}) {
            m->subStepLateUpdate(step, 0);
            m->visibilityTest();
        }
        p.forgetStillBones();
        for (Model* m : {&fast, &plain}) {
            m->frameUpdate(step, 0);
            m->visibilityTest();
        }
    };
    const auto vertices = [](ModelElement& e) {
        std::vector<float> out;
        for (uint32_t v = 0; v < 2; ++v) {
            float x[3];
            e.ownedInstance->streams[0]->get(v, VertexComponent::Position, x);
            out.insert(out.end(), x, x + 3);
        }
        return out;
    };
    const auto same = [&](const char* what, bool still) {
        SCOPED_TRACE(what);
        EXPECT_EQ(f.bonesStill(), still);
        EXPECT_EQ(p.bonesStill(), still);
        EXPECT_EQ(f.bonePalette, p.bonePalette);
        EXPECT_EQ(f.box.matrix(), p.box.matrix());
        EXPECT_EQ(vertices(f), vertices(p));
        EXPECT_EQ(f.flags, p.flags);
    };
    const auto move = [&](const char* bone, Vector3 by) {
        for (Model* m : {&fast, &plain}) {
            AnimationSkeleton& s = m->skeleton();
            const int32_t b = s.find(bone);
            ASSERT_GE(b, 0);
            BoneTransform t = s.bones()[size_t(b)].current;
            t.translation = t.translation + by;
            s.setLocalTransform(b, t);
        }
    };
    frame();
    frame();
    same("settled", true);
    move("arm", {0.0f, 4.0f, 0.0f});
    frame();
    same("the arm moved", false);
    frame();
    same("still after the move", true);
    move("root", {0.00001f, 0.0f, 0.0f});
    frame();
    same("a move too small to skin", false);
    frame();
    same("still again", true);
    Pose moved;
    moved.translation = {0.0f, 0.0f, -7.0f};
    fast.setWorldPose(moved);
    plain.setWorldPose(moved);
    frame();
    same("the models moved, not their bones", true);
    // A map made again names the bones anew: the next update walks them.
    f.boneMap.assign(f.boneMap.size(), 0);
    f.forgetStillBones();
    p.boneMap.assign(p.boneMap.size(), 0);
    frame();
    same("every entry on the first bone", false);
    frame();
    same("still on the new map", true);
    f.ownedInstance->deallocate();
    p.ownedInstance->deallocate();
}

TEST_F(ModelObjectTest, EyeHeightFollowsTheHeadBoneElseTheResourceSize)
{
    Model& plain = place(chest(), "plain");
    ASSERT_TRUE(plain.push());
    EXPECT_FLOAT_EQ(plain.getEyeHeight(), 3.0f);

    auto resource = test::twoElementModel();
    for (KzMesh& level : resource->elements[0]->levels) {
        level.bones[0].name = "bip01 head";
        level.bones[0].bind = {0, 0, 0, 1, 0, 1.5f, 0, 1, 1, 1};
    }
    Pose tall;
    tall.rotation.row[1] = {0.0f, 2.0f, 0.0f};
    Model& head = place(this->resource("head", *resource), "head", tall);
    ASSERT_TRUE(head.push());
    EXPECT_FLOAT_EQ(head.getEyeHeight(), 1.5f * 2.0f + 0.15f);
}

// Shadow registration follows the model's push and pop: a skeleton with "bip01" or "body"
// casts from that bone, a "castshadow_" element casts without one, a "shadow_" name receives.
TEST_F(ModelObjectTest, PushRegistersShadowsAsTheModelAsksAndPopDropsThem)
{
    struct Case {
        const char* name;
        const char* bone;
        const char* element;
        const char* registered;
        const char* referenceBone;
    };
    for (const Case& c : {Case{"plain", "root", "body", "plain", ""},
                          Case{"hero", "bip01", "body", "hero caster", "bip01"},
                          Case{"dog", "body", "legs", "dog caster", "body"},
                          Case{"crate", "root", "castshadow_box", "crate caster", ""},
                          Case{"shadow_floor", "root", "body", "shadow_floor receiver", ""}}) {
        auto resource = test::twoElementModel();
        resource->elements[0]->name = c.element;
        for (KzMesh& level : resource->elements[0]->levels)
            level.bones[0].name = c.bone;
        Model& m = place(this->resource(std::string("shadow-") + c.name, *resource), c.name);
        host.shadowCalls.clear();
        ASSERT_TRUE(m.push()) << c.name;
        EXPECT_EQ(host.shadowCalls, std::vector<std::string>{c.registered});
        EXPECT_EQ(m.referenceBone(), c.referenceBone) << c.name;
        EXPECT_TRUE(m.pop());
        EXPECT_EQ(host.shadowCalls, (std::vector<std::string>{c.registered, std::string("-") + c.name}));
        EXPECT_FALSE(m.flags() & Model::kShadowCaster) << c.name;
    }
}

TEST_F(ModelObjectTest, BoneWorldMatrixRefusesIndicesOutsideTheSkeleton)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    ASSERT_EQ(m.skeleton().bones().size(), 1u);
    Pose out;
    EXPECT_TRUE(m.boneWorldMatrix(0, out));
    EXPECT_FALSE(m.boneWorldMatrix(1, out));
    EXPECT_FALSE(m.boneWorldMatrix(-1, out));
}

TEST_F(ModelObjectTest, ValidateNamesWhatIsMissing)
{
    Model& m = place(chest(), "box");
    EXPECT_TRUE(m.validate());
    m.elements()[0]->currentLevel = 3;
    EXPECT_FALSE(m.validate());
    EXPECT_TRUE(logged("Object element lod index is invalid"));
    m.elements().clear();
    EXPECT_FALSE(m.validate());
    EXPECT_TRUE(logged("Fail to validate object: Object must has at least 1 element"));
}

// The record's fields at their offsets for a model named "box": name (u16 length, bytes),
// pose, scale, look and walk distances, physics handle, reference bone, area, flags, then
// the property block.
TEST_F(ModelObjectTest, SavedStateFollowsTheRecordLayoutAndRoundTrips)
{
    ModelDataManager::Record& record = chest();
    Pose pose;
    pose.translation = {1.0f, 2.0f, 3.0f};
    pose.rotation.row[0] = {2.0f, 0.0f, 0.0f};
    Model& m = place(record, "box", pose);
    m.walkDistance = 5.0f;
    m.actions().maxRange2d = 7.0f;
    const std::vector<uint8_t> bytes = saved(m);

    MemoryStream s;
    s.write(bytes.data(), int32_t(bytes.size()));
    s.setPosition(0);
    StreamReader in(s);
    EXPECT_EQ(in.u16(), 3);
    EXPECT_EQ(in.fixedString(4).substr(0, 3), "box");
    s.setPosition(5 + 36);
    EXPECT_EQ(readVector(in), (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(readVector(in), (Vector3{2.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(in.f32(), 4.0f);
    EXPECT_FLOAT_EQ(in.f32(), 5.0f);
    EXPECT_EQ(in.u32(), 0u);
    EXPECT_EQ(in.u16(), 0); // reference bone
    EXPECT_EQ(in.i32(), 0); // the host's first visibility registration
    EXPECT_EQ(in.u32(), m.flags());
    EXPECT_EQ(in.u32(), ModelProperty::kMagic);

    Model* copy = nullptr;
    ASSERT_EQ(load(record, bytes, &copy), int32_t(bytes.size()));
    EXPECT_STREQ(copy->displayName(), "box");
    EXPECT_EQ(copy->pose(), m.pose());
    EXPECT_EQ(copy->scale(), m.scale());
    EXPECT_EQ(copy->elements().size(), 2u);
    EXPECT_FLOAT_EQ(copy->actions().maxRange2d, 7.0f);
    EXPECT_FALSE(copy->flags() & Model::kPushed);
    EXPECT_TRUE(copy->flags() & Model::kLightSetDirty);
    // Loading raises the update flags; from then on the state reads back to the same bytes.
    const std::vector<uint8_t> again = saved(*copy);
    Model* third = nullptr;
    ASSERT_EQ(load(record, again, &third), int32_t(again.size()));
    EXPECT_EQ(saved(*third), again);
}

TEST_F(ModelObjectTest, AModelReadFromASaveIsPushedWithoutAStillStep)
{
    ModelDataManager::Record& record = chest();
    Model& m = place(record, "box");
    m.setFlags(m.flags() | Model::kMoved);
    const std::vector<uint8_t> bytes = saved(m);
    Model* copy = nullptr;
    ASSERT_EQ(load(record, bytes, &copy), int32_t(bytes.size()));
    ASSERT_TRUE(copy->push());
    // The movement of the saved sub-step stands until the first step after the load.
    EXPECT_TRUE(copy->flags() & Model::kMoved);
    EXPECT_EQ(copy->pose(), m.pose());
    ASSERT_TRUE(copy->pop());
    ASSERT_TRUE(copy->push());
    EXPECT_FALSE(copy->flags() & Model::kMoved);
}

TEST_F(ModelObjectTest, SavedValuesRunThroughTheSettersChecks)
{
    ModelDataManager::Record& record = chest();
    Model& m = place(record, "box");
    const std::vector<uint8_t> good = saved(m);
    // The element block follows the property block: find it by writing a model again.
    MemoryStream prefix;
    {
        StreamWriter out(prefix);
        out.shortLengthString("box", 127);
        writePose(out, m.pose());
        writeVector(out, m.scale());
        out.f32(m.lookDistance).f32(m.walkDistance).u32(0).u16(0).i32(-1).u32(m.flags());
        m.property().write(prefix);
    }
    const size_t elements = size_t(prefix.size());
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    EXPECT_LT(load(record, patched(elements, 3)), 0);
    EXPECT_TRUE(logged("Elements count in model [box] is Invalid. Expected 2, but found 3"));
    EXPECT_LT(load(record, patched(elements + 8, 3)), 0); // level of detail of element 0
    EXPECT_LT(load(record, patched(elements + 20, 7)), 0); // an unknown controller type
    EXPECT_EQ(load(record, patched(elements + 20, 0)), int32_t(good.size()));
    // The morph tag before the light-set name: none (2048) loads; a morph or anything else not.
    const size_t morph = good.size() - 2 - m.lightsetName().size() - 4;
    EXPECT_EQ(load(record, patched(morph, 2048)), int32_t(good.size()));
    EXPECT_LT(load(record, patched(morph, 256)), 0);
    EXPECT_TRUE(logged("Morph [box] can't be restored"));
    EXPECT_LT(load(record, patched(morph, 7)), 0);
    EXPECT_TRUE(logged("Morph save is invalid"));
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_LT(load(record, std::vector<uint8_t>(good.begin(), good.begin() + long(cut))), 0) << cut;
}

} // namespace
} // namespace qm

namespace qm {
namespace {

class ModelVisibilityTest : public test::ModelObjectFixture {};

TEST_F(ModelVisibilityTest, ModelsRegisterInTheAreasExceptReceptorsAndAreSeenOnlyWhereTheWalkReaches)
{
    Model& m = place(chest(), "box");
    EXPECT_EQ(m.pvsArea(), 0);
    EXPECT_EQ(m.pvsElementCount(), 2);
    EXPECT_EQ(m.pvsElementBounds(0), &m.elements()[0]->box);
    EXPECT_EQ(m.pvsElementBounds(2), nullptr);
    EXPECT_EQ(place(chest(), "shadow_floor").pvsArea(), -1);

    host.seenElements.clear();
    EXPECT_FALSE(m.visibilityTest());
    EXPECT_FALSE(m.elements()[0]->flags & ModelElement::kInArea);
    host.seenElements = {0};
    EXPECT_TRUE(m.visibilityTest());

    // A move asks the areas again at the next test, once.
    const int32_t updates = host.visibilityUpdates;
    Pose moved;
    moved.translation = {5.0f, 0.0f, 0.0f};
    ASSERT_TRUE(m.setWorldPose(moved));
    m.visibilityTest();
    m.visibilityTest();
    EXPECT_EQ(host.visibilityUpdates, updates + 1);

    m.release();
    EXPECT_EQ(m.pvsArea(), -1);
    EXPECT_EQ(host.unregistrations, 1);
}

TEST_F(ModelVisibilityTest, LightSetColoursReachTheMaterialsAndThoseOfLaterPushes)
{
    LightSet dusk;
    host.dynamicSet = &dusk;
    host.setName = "dusk";
    host.colours.resize(2);
    host.colours[0].colour[3] = {0.25f, 0.5f, 0.125f}; // diffuse of group 0
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    m.frameUpdate(FrameTimeStep{}, 0);
    EXPECT_EQ(m.lightsetName(), "dusk");
    ModelElement& body = *m.elements()[0];
    ASSERT_FALSE(body.materials.empty());
    const auto expectDiffuse = [&](const char* when) {
        const std::array<float, 4>& d = body.materials[0]->color(Material::DiffuseColor);
        EXPECT_FLOAT_EQ(d[0], 0.5f) << when;
        EXPECT_FLOAT_EQ(d[1], 1.0f) << when;
        EXPECT_FLOAT_EQ(d[2], 0.25f) << when;
    };
    expectDiffuse("applied");
    // A new texture set pushes new materials, which take the set's colours too.
    ASSERT_TRUE(m.set_texture(2));
    expectDiffuse("after a texture set");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// A light record of a model resource, following a bone or the model.
class BoneLamp : public ModelLight {
public:
    BoneLamp(std::string bone, const Pose& offset) : bone_(std::move(bone)), offset_(offset) {}
    const std::string& name() const override { return name_; }
    const std::string& bone() const override { return bone_; }
    const Pose& basePose() const override { return offset_; }
    int32_t write(DataStream&) const override { return 0; }
    void writeXml(XmlNode&) const override {}
    void releaseTextures() override {}

private:
    std::string name_ = "bulb";
    std::string bone_;
    Pose offset_;
};

// The scene light the model's host makes for a record.
class SceneLamp : public GameObject {
public:
    explicit SceneLamp(const char* name) : GameObject(name) {}
    GameObjectKind kind() const override { return GO_LIGHT; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 1; }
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

class ModelLightLinkTest : public test::ModelObjectFixture {};

// A water element hands its plane to the camera on the sub-steps of phase bit 2.
TEST_F(ModelLightLinkTest, ReflectingElementsGiveTheirPlaneOnPhaseTwoSubSteps)
{
    auto pond = test::twoElementModel();
    pond->elements[0]->levels[0].subsets[0].material.kind = 26;
    Pose at;
    at.translation = {0.0f, -1.0f, 0.0f};
    Model& m = place(resource("pond", *pond), "pond", at);
    ASSERT_TRUE(m.push());
    EXPECT_TRUE(m.elements()[0]->flags & ModelElement::kReflection);
    EXPECT_TRUE(logged("Connected reflection for pond:body (pond)"));
    ASSERT_TRUE(m.visibilityTest());
    host.mirrors.clear();
    m.subStepUpdate(FrameTimeStep{}, 0);
    EXPECT_TRUE(host.mirrors.empty());
    m.subStepUpdate(FrameTimeStep{}, 4);
    ASSERT_EQ(host.mirrors.size(), 1u);
    // The level sits at (1, 2, 3) in the model, which stands one below the origin.
    EXPECT_EQ(host.mirrors[0].first, (Vector3{1.0f, 1.0f, 3.0f}));
    EXPECT_EQ(host.mirrors[0].second, (Vector3{0.0f, 1.0f, 0.0f}));
}

TEST_F(ModelLightLinkTest, LightsFollowTheirBoneOrTheModelWhenTheRecordNamesTheResource)
{
    std::vector<std::unique_ptr<SceneLamp>> lamps;
    host.makeLight = [&](const char* name) {
        lamps.push_back(std::make_unique<SceneLamp>(name));
        return makeObjectHandle(lamps.back().get());
    };
    ModelDataManager::Record& record = chest();
    auto& data = static_cast<KzModelDefault&>(*record.entry().data()->model);
    data.elements[0]->levels[0].bones[0].bind.translation = {0.0f, 1.5f, 0.0f};
    auto& lights = data.lights;
    Pose offset;
    offset.translation = {0.0f, 0.5f, 0.0f};
    lights.push_back(std::make_unique<BoneLamp>("root", offset));
    lights.push_back(std::make_unique<BoneLamp>("chest", offset));
    Pose at;
    at.translation = {10.0f, 0.0f, 0.0f};
    Model& m = place(record, "box", at);
    ASSERT_TRUE(m.push());
    m.subStepLateUpdate(FrameTimeStep{}, 0);
    ASSERT_EQ(lamps.size(), 2u);
    EXPECT_STREQ(lamps[0]->displayName(), "box.bulb");

    const float expected[2] = {2.0f, 0.5f}; // the bone stands 1.5 up
    const char* bones[2] = {"root", ""};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lamps[i]->link().target(), makeObjectHandle(&m)) << i;
        EXPECT_EQ(lamps[i]->link().bone(), bones[i]) << i;
        Pose world;
        ASSERT_TRUE(lamps[i]->link().evaluate(world)) << i;
        EXPECT_FLOAT_EQ(world.translation.x, 10.0f) << i;
        EXPECT_FLOAT_EQ(world.translation.y, expected[i]) << i;
    }
    lights.clear();
}

} // namespace
} // namespace qm
