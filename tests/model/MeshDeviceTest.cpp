/*
 * Puts mesh levels, whole models and skinned instances on a renderer that records device calls as
 * text, then checks those texts, the flags and the log lines. A typical test fills a level,
 * allocates it through the rig's device, opens a scene, marks the recording and draws, so that
 * only calls after the mark are counted. An instance belongs to a level: it brings its own stream
 * where the level's vertices are weighted and otherwise draws from the level's stream and index
 * buffer. Skinning is checked on the CPU side, by comparing an instance's streams with worked
 * values or with a plain reference blend.
 */
#include "model/KzModelDefault.h"
#include "model/MeshInstance.h"
#include "model/ModelServices.h"
#include "model/ModelElement.h"
#include "model/VertexLayout.h"
#include "platform/gfx/Device.h"
#include "support/LogCapture.h"
#include "MeshRig.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

using test::fillLevel;
using test::LogCapture;
using VC = VertexComponent;

using Rig = test::MeshRig;

// Matches a whole log text, not a part of it, and lets other lines stand beside it. Tests that fix
// the complete log compare the vectors instead.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A material without bones gives a write-only buffer that is filled during allocate, and one with
// bones adds the Points usage. The three indices make one triangle, which is the final 1 in the
// recorded draw call; subset 1 does not exist, so drawing it returns false.
TEST(MeshDevice, StreamsOfBonelessMaterialsAreStaticAndTheLevelDraws)
{
    Rig rig;
    KzMesh level;
    fillLevel(level, 4, 3, 3);
    ASSERT_TRUE(level.allocate(rig.device, "chest", "lid"));
    EXPECT_TRUE(level.has(KzMesh::kAllocated));
    EXPECT_EQ(level.streams[0]->buffer.usage(), gfx::usage::WriteOnly);
    EXPECT_TRUE(level.streams[0]->uploaded);

    ASSERT_EQ(rig.device.target.device->beginScene(), gfx::Result::Ok);
    rig.r.mark();
    EXPECT_TRUE(level.drawSubset(rig.device, 0));
    EXPECT_EQ(rig.r.calls({"drawIndexedPrimitive"}),
              std::vector<std::string>{"drawIndexedPrimitive(TRIANGLELIST, 0, 0, 3, 0, 1) -> OK"});
    EXPECT_FALSE(level.drawSubset(rig.device, 1));

    KzMesh boned;
    fillLevel(boned, 4, 3, 3);
    // Set before allocate, because the usage is chosen when the buffer is made. The stream kind
    // stays 4, so the bone count of the material alone accounts for the different usage.
    boned.subsets[0].material.boneCount = 2;
    ASSERT_TRUE(boned.allocate(rig.device, "chest", "lid"));
    EXPECT_EQ(boned.streams[0]->buffer.usage(), gfx::usage::Points | gfx::usage::WriteOnly);
}

// The device's commit runs once per draw, after the buffers are bound and before the draw
// call, for the level's own streams and for an instance's; without one the draw still goes.
TEST(MeshDevice, TheCommitRunsBetweenTheBindsAndTheDraw)
{
    Rig rig;
    // Flushing the cache sends the transform that was set earlier but is still pending. That makes
    // the moment of the commit visible in the recording: setTransform appears exactly where the
    // commit ran.
    struct Committer {
        DeviceStateCache& cache;
        int calls = 0;
        void commit()
        {
            ++calls;
            cache.flushAll();
        }
    } committer{rig.cache};
    rig.device.commit = DrawCommit::of<&Committer::commit>(committer);
    KzMesh level;
    fillLevel(level, 5, 3, 3, {"a", "b"}); // weighted: the instance has a stream of its own
    level.subsets[0].material.boneCount = 2;
    // Built before the level goes on the device: the level's allocate takes its instances along,
    // so the instance is allocated below without a call of its own.
    MeshInstance instance(level);
    ASSERT_TRUE(level.allocate(rig.device, "chest", "lid"));
    ASSERT_TRUE(instance.allocated());
    ASSERT_EQ(rig.device.target.device->beginScene(), gfx::Result::Ok);
    gfx::Matrix world = gfx::Matrix::identity();
    // Used twice: as the filter for the recorded calls and as the sequence expected from the
    // level's first draw.
    const std::vector<std::string> order = {"setStreamSource", "setIndices", "setTransform", "drawIndexedPrimitive"};
    const auto drawn = [&](auto draw) {
        // Shifts the matrix by 1 before each draw, so the cache has a changed value to send both
        // times. With an equal matrix there might be nothing to flush, and setTransform would drop
        // out of the expected order.
        world.m[3][0] += 1.0f;
        rig.cache.setTransform(DeviceStateCache::WORLD, &world);
        rig.r.mark();
        EXPECT_TRUE(draw());
        // Keeps the part of each record before the bracket, so "drawIndexedPrimitive(TRIANGLELIST,
        // ...) -> OK" becomes "drawIndexedPrimitive" and the comparison does not depend on
        // arguments.
        std::vector<std::string> names;
        for (const std::string& call : rig.r.calls(order))
            names.push_back(call.substr(0, call.find('(')));
        return names;
    };
    EXPECT_EQ(drawn([&] { return level.drawSubset(rig.device, 0); }), order);
    // The instance binds its own stream; the index buffer, the level's, is already set.
    EXPECT_EQ(drawn([&] { return instance.drawSubset(rig.device, 0); }),
              (std::vector<std::string>{"setStreamSource", "setTransform", "drawIndexedPrimitive"}));
    EXPECT_EQ(committer.calls, 2);
    // An empty commit converts to false. The draw below still reaches the device, and the count
    // stays at the 2 of the earlier draws.
    rig.device.commit = {};
    EXPECT_FALSE(rig.device.commit);
    rig.r.mark();
    EXPECT_TRUE(level.drawSubset(rig.device, 0));
    EXPECT_EQ(rig.r.calls({"drawIndexedPrimitive"}).size(), 1u);
    EXPECT_EQ(committer.calls, 2);
    instance.deallocate();
}

// Each row is a level that allocate must refuse, with the exact log it leaves. 70000 vertices
// exceed the limit of 65535 and log three lines; index 7 in a level of 3 vertices logs only the
// last one. Either way the level is flagged bad, holds no buffer, does not draw, and is refused
// again on a second attempt.
TEST(MeshDevice, UnusableLevelsBecomeBadMeshesThatNeverDraw)
{
    Rig rig;
    struct Case {
        const char* name;
        uint32_t vertices;
        uint32_t badIndex; // 0: none
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"too many vertices", 70000, 0,
         {"Vertex stream has OUT of vertex buffer limit [65535] (fixed pipeline support)",
          "D3DSTREAM: Can't allocate mesh", "Create BAD mesh [chest.lid]"}},
        {"index past the vertices", 3, 7, {"Create BAD mesh [chest.lid]"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        KzMesh level;
        fillLevel(level, 0, c.vertices, 3);
        // Replaces the middle one of three indices. Zero can stand for "leave the list alone"
        // because index 0 would be valid anyway.
        if (c.badIndex)
            level.indices[1] = c.badIndex;
        EXPECT_FALSE(level.allocate(rig.device, "chest", "lid")) << c.name;
        EXPECT_EQ(log.texts(), c.messages) << c.name;
        EXPECT_TRUE(level.has(KzMesh::kEmptyOrBad));
        EXPECT_FALSE(level.has(KzMesh::kAllocated));
        EXPECT_EQ(level.streams[0]->buffer.buffer(), nullptr);
        EXPECT_FALSE(level.drawSubset(rig.device, 0));
        EXPECT_FALSE(level.allocate(rig.device, "chest", "lid"));
    }
    LogCapture log;
    KzMesh subsetPastList;
    fillLevel(subsetPastList, 0, 3, 3);
    // The subset still wants three indices but now starts at 1, so it would read places 1 to 3 of
    // a list that ends at place 2. The null names below show how the message is built: the first
    // prints as NULL, the second as nothing.
    subsetPastList.subsets[0].startIndex = 1;
    EXPECT_FALSE(subsetPastList.allocate(rig.device, nullptr, nullptr));
    EXPECT_TRUE(contains(log.texts(), "Create BAD mesh [NULL.]"));
}

// A level that turns into a bad mesh is left out and the model goes on the device without
// it. A model that could not go on the device keeps nothing there and can be tried again.
TEST(MeshDevice, ABadLevelLeavesTheModelAllocatedAndAFailedModelNothing)
{
    Rig rig;
    ModelServices services;
    // The model fetches its device through this callback. The lambda holds the rig by reference,
    // so the rig is declared first and outlives the model.
    services.device = [&rig] { return rig.device; };
    std::unique_ptr<KzModelDefault> model = test::twoElementModel(&services);
    KzMesh& lid = model->elements[1]->levels[1];
    // An index past the vertices spoils this one level only; its neighbour in the same element is
    // still allocated.
    lid.indices[2] = 9;
    {
        LogCapture log;
        EXPECT_TRUE(model->allocate("chest"));
        EXPECT_TRUE(contains(log.texts(), "Create BAD mesh [chest.door_hide]"));
    }
    EXPECT_TRUE(model->allocated);
    EXPECT_TRUE(lid.has(KzMesh::kEmptyOrBad));
    EXPECT_TRUE(model->elements[1]->levels[0].has(KzMesh::kAllocated));
    // The model has to come off the device before the second half, since an allocated model
    // refuses another allocate with the message looked for at the end.
    EXPECT_TRUE(model->deallocate(1));

    KzMesh& body = model->elements[0]->levels[2];
    body.streams.clear(); // nothing to put on the device, yet not flagged empty
    LogCapture log;
    // Unlike the bad index above, a level without streams fails the whole model. Level 0 of the
    // same element is sound, yet it must hold no buffer and no allocated flag afterwards.
    EXPECT_FALSE(model->allocate("chest"));
    EXPECT_FALSE(model->allocated);
    EXPECT_FALSE(model->elements[0]->levels[0].has(KzMesh::kAllocated));
    EXPECT_EQ(model->elements[0]->levels[0].streams[0]->buffer.buffer(), nullptr);
    // Fails again because the level still has no streams. The missing "already allocated" message
    // shows that the first failure did not leave the model marked as allocated.
    EXPECT_FALSE(model->allocate("chest"));
    EXPECT_FALSE(contains(log.texts(), " model data already allocated. Deallocate first"));
    model->release(0);
}

// Level 0 is taken off the device by hand, and a second call still returns true. Releasing the
// element while lods 1 and 2 are on the device logs one line for each of them, then takes them off
// and empties their streams; lod 0 gives no line.
TEST(MeshDevice, ReleasingAnAllocatedElementRepairsTheOrderAndDeallocatingTwiceIsHarmless)
{
    Rig rig;
    KzModelElement element;
    element.name = "lid";
    for (KzMesh& level : element.levels)
        fillLevel(level, 0, 3, 3);
    ASSERT_TRUE(element.allocate(rig.device, "chest"));
    KzMesh& first = element.levels[0];
    EXPECT_TRUE(first.deallocate());
    EXPECT_TRUE(first.deallocate());
    LogCapture log;
    element.release();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               " Model element [lid] lod 1 is'nt deallocated. Deallocate element before releasing object",
                               " Model element [lid] lod 2 is'nt deallocated. Deallocate element before releasing object"}));
    EXPECT_TRUE(element.levels[2].streams.empty());
    EXPECT_FALSE(element.levels[2].has(KzMesh::kAllocated));
}

// Vertex 0 with weights (1, 0, 0.5, 0) over bones 0 and 1.
void weightedLevel(KzMesh& level)
{
    // Kind 1 carries bone indices and weights, so an instance of this level needs a stream of its
    // own.
    fillLevel(level, 1, 3, 3, {"a", "b"});
    KzMeshStream& s = *level.streams[0];
    const float p[3] = {1.0f, 0.0f, 0.0f};
    const uint8_t indices[4] = {0, 1, 1, 0};
    // The zero in the second place hides the 0.5 behind it. A blend that merely skipped zero
    // weights would reach bone 1 and give a different position, which is what the tests rely on.
    const float weights[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    s.set(0, VC::Position, p);
    s.set(0, VC::BlendIndices, indices);
    s.set(0, VC::BlendWeights, weights);
}

TEST(MeshInstance, BlendStopsAtTheFirstZeroWeightAndFarIndicesAreSkipped)
{
    Rig rig;
    KzMesh level;
    weightedLevel(level);
    // Bone 9 does not exist in a palette of two poses. With the full weight on it, vertex 1
    // receives no contribution.
    const uint8_t far[4] = {9, 0, 0, 0};
    const float one[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    level.streams[0]->set(1, VC::BlendIndices, far);
    level.streams[0]->set(1, VC::BlendWeights, one);
    MeshInstance instance(level);
    ASSERT_TRUE(instance.allocate(rig.device));
    Pose a;
    a.translation = {0.0f, 10.0f, 0.0f};
    Pose b;
    b.translation = {0.0f, 0.0f, 100.0f};
    const Pose palette[2] = {a, b};
    // Vertex 0 starts at (1, 0, 0) and takes bone 0 with weight 1, which gives (1, 10, 0). Going
    // on past the zero weight would add half of (1, 0, 100) and end at (1.5, 10, 50), so the
    // checks on x and z catch it.
    instance.skin(palette);
    float out[3];
    instance.streams[0]->get(0, VC::Position, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 10.0f);
    EXPECT_EQ(out[2], 0.0f);
    instance.streams[0]->get(1, VC::Position, out);
    EXPECT_EQ(out[0], 0.0f);
    // Skinning writes the instance's stream in memory, where the checks above read it. Sending the
    // result to the device buffer is a separate step that has to follow.
    EXPECT_TRUE(instance.uploadSkinned());
    instance.deallocate();
}

// The blend written plainly, one component at a time through the stream's accessors.
void plainSkin(const KzMeshStream& source, KzMeshStream& out, const std::vector<Pose>& table)
{
    // The reference for the comparison below. Its order of operations matters: each bone's rotated
    // and translated point is scaled by its weight and added in slot order, since another order
    // could round differently and the results are compared bit for bit.
    for (uint32_t v = 0; v < source.vertexCount(); ++v) {
        float p[3], n[3] = {0, 0, 0}, w[4];
        uint8_t b[4];
        source.get(v, VC::Position, p);
        source.get(v, VC::Normal, n);
        source.get(v, VC::BlendIndices, b);
        source.get(v, VC::BlendWeights, w);
        Vector3 position, normal;
        // The first slot is taken even at weight zero; from the second on, the first zero ends the
        // blend. Weights 0.5, 0, 0.2, 0.1 therefore use one bone. A bone past the table adds
        // nothing and its weight is not shared out: bones 0, 6, 2, 3 with 0.5, 0.2, 0.2, 0.1 on
        // five poses sum to 0.8.
        for (int k = 0; k < 4 && (k == 0 || w[k] != 0.0f); ++k)
            if (b[k] < table.size())
                position = position + (multiply(Vector3{p[0], p[1], p[2]}, table[b[k]].rotation) +
                                       table[b[k]].translation) * w[k];
        // Normals blend at most three bones, one fewer than positions. They are rotated but not
        // translated, and the sum is not normalised.
        for (int k = 0; k < 3 && (k == 0 || w[k] != 0.0f); ++k)
            if (b[k] < table.size())
                normal = normal + multiply(Vector3{n[0], n[1], n[2]}, table[b[k]].rotation) * w[k];
        out.set(v, VC::Position, &position.x);
        if (source.has(VC::Normal))
            out.set(v, VC::Normal, &normal.x);
        // The coordinates are copied unskinned. A kind that lacks one makes get return false, and
        // the output is left alone.
        for (VC uv : {VC::TexCoord0, VC::TexCoord1}) {
            float t[2];
            if (source.get(v, uv, t))
                out.set(v, uv, t);
        }
    }
}

// Every weighted stream kind skins as the plain per-vertex blend does, bit for bit (the sign
// of a zero too), into its own layout and into the fixed pipeline's fall-back: positions,
// normals, both texture coordinates, weights that stop at a zero or negative zero in any
// place, negative weights and bone places past the level's bones in any place.
TEST(MeshInstance, SkinningEqualsThePlainBlendOnEveryWeightedKind)
{
    struct Blend {
        uint8_t bones[4];
        float weights[4];
    };
    const Blend blends[] = {
        {{0, 1, 2, 3}, {0.4f, 0.3f, 0.2f, 0.1f}},
        {{4, 2, 0, 1}, {0.5f, 0.0f, 0.2f, 0.1f}},  // stops after the first
        {{1, 3, 2, 4}, {0.6f, 0.3f, 0.0f, 0.1f}},  // stops after two
        {{2, 0, 4, 3}, {0.5f, 0.25f, 0.25f, 0.0f}}, // three
        {{3, 4, 1, 0}, {0.5f, -0.0f, 0.3f, 0.2f}},  // a negative zero stops too
        {{0, 2, 4, 1}, {0.0f, 0.7f, 0.2f, 0.1f}},   // a zero first weight still blends the rest
        {{5, 1, 2, 3}, {0.5f, 0.2f, 0.2f, 0.1f}},   // places past the bones, in each place
        {{0, 6, 2, 3}, {0.5f, 0.2f, 0.2f, 0.1f}},
        {{0, 1, 9, 3}, {0.5f, 0.2f, 0.2f, 0.1f}},
        {{0, 1, 2, 255}, {0.5f, 0.2f, 0.2f, 0.1f}},
        {{1, 2, 3, 4}, {1.5f, -0.75f, 0.5f, -0.25f}},
        {{0, 2, 1, 3}, {-0.5f, 0.0f, 0.5f, 0.5f}}, // at the origin: a blend of zeros, one negative
    };
    const float zero = -0.0f;
    int32_t kinds = 0;
    for (const bool fixed : {false, true}) {
        Rig rig;
        // Set before the instance is allocated, because the pipeline decides the layout of the
        // stream the instance receives.
        rig.device.target.fixedPipeline = fixed;
        for (int32_t kind = 0; kind < kMeshStreamKinds; ++kind) {
            const VertexLayout* layout = vertexLayout(kind);
            if (!layout || !layout->has(VC::BlendWeights) || !layout->has(VC::BlendIndices))
                continue;
            ++kinds;
            SCOPED_TRACE(testing::Message() << "kind " << kind << (fixed ? " fixed pipeline" : ""));
            KzMesh level;
            // 44 vertices over 12 blends run through the table three times and through its first
            // eight rows a fourth time. The level has five bones, so places 5, 6, 9 and 255 in the
            // table lie past them.
            fillLevel(level, kind, 44, 3, {"a", "b", "c", "d", "e"});
            KzMeshStream& s = *level.streams[0];
            for (uint32_t v = 0; v < 44; ++v) {
                const Blend& blend = blends[v % std::size(blends)];
                // True for the last row of the table, that is for vertices 11, 23 and 35.
                const bool origin = v % std::size(blends) == std::size(blends) - 1;
                // Outside the origin rows, every fifth vertex gets a negative zero for x, so that
                // the sign of zeros is put to the test as well.
                const float p[3] = {origin ? 0.0f : v % 5 == 0 ? zero : float(v) * 0.5f,
                                    origin ? 0.0f : 1.0f - float(v % 7), origin ? 0.0f : float(v % 3)};
                const float n[3] = {0.6f + 0.01f * float(v), v % 3 == 0 ? zero : 0.48f, 0.64f};
                const float uv[2] = {float(v) / 44.0f, 0.25f};
                const float uv1[2] = {0.75f, float(v)};
                s.set(v, VC::Position, p);
                s.set(v, VC::Normal, n);
                s.set(v, VC::TexCoord0, uv);
                s.set(v, VC::TexCoord1, uv1);
                s.set(v, VC::BlendIndices, blend.bones);
                s.set(v, VC::BlendWeights, blend.weights);
            }
            // About a slanted axis, so that every product rounds; bone 0 turns by nothing and
            // its rows hold negative zeros.
            std::vector<Pose> palette(5);
            for (size_t i = 0; i < palette.size(); ++i) {
                // The axis has unit length: 0.36² + 0.48² + 0.8² = 0.1296 + 0.2304 + 0.64 = 1. The
                // angle grows by 0.7 per bone, starting at 0.
                rotationFromAxisAngle(palette[i].rotation, 0.7f * float(i), 0.36f, 0.48f, 0.8f);
                palette[i].translation = {float(i) * 0.3f, 2.0f, -float(i) * 1.7f};
            }
            MeshInstance instance(level);
            ASSERT_TRUE(instance.allocate(rig.device));
            ASSERT_TRUE(instance.streams[0]);
            instance.skin(palette);
            // The expected stream has the level's own kind, while the instance's may have the
            // fall-back layout with fewer components. That is why the loop reads by component and
            // does not compare whole vertices.
            auto expected = KzMeshStream::create(kind, 44);
            plainSkin(s, *expected, palette);
            int32_t compared = 0;
            for (uint32_t v = 0; v < 44; ++v)
                for (VC c : {VC::Position, VC::Normal, VC::TexCoord0, VC::TexCoord1}) {
                    // Twelve bytes hold the largest component compared, three floats; texture
                    // coordinates fill only the first eight.
                    uint8_t want[12] = {}, got[12] = {};
                    // Skips what the source kind does not store and what the instance's layout has
                    // dropped.
                    if (!expected->get(v, c, want) || !instance.streams[0]->has(c))
                        continue;
                    instance.streams[0]->get(v, c, got);
                    // Compares bytes because a float comparison would take 0 and -0 as equal.
                    EXPECT_EQ(0, std::memcmp(got, want, componentBytes(c))) << "vertex " << v << " component "
                                                                             << int(c);
                    ++compared;
                }
            // At least one component per vertex must have been compared, so the skips above cannot
            // leave the test empty.
            EXPECT_GE(compared, 44);
            instance.deallocate();
        }
    }
    // Each weighted kind counts twice, once per pipeline, so more than 2 means that at least two
    // kinds were run.
    EXPECT_GT(kinds, 2);
}

TEST(MeshInstance, UnweightedStreamsAreSharedAndTheLevelKeepsThemForLiveInstances)
{
    Rig rig;
    KzMesh level;
    weightedLevel(level);
    // An unweighted stream beside the weighted one. The copied subset is pointed at it, so subset
    // 0 draws weighted vertices and subset 1 plain ones.
    level.streams.push_back(KzMeshStream::create(0, 3));
    MeshSubset second = level.subsets[0];
    second.streamIndex = 1;
    level.subsets.push_back(second);
    auto instance = std::make_unique<MeshInstance>(level);
    ASSERT_TRUE(level.allocate(rig.device, "chest", "lid"));
    ASSERT_TRUE(instance->allocated());
    ASSERT_EQ(instance->streams.size(), 2u);
    EXPECT_NE(instance->streams[0], nullptr);
    // A null entry means that the instance has no copy and draws from the level's stream at the
    // same place.
    EXPECT_EQ(instance->streams[1], nullptr);

    ASSERT_EQ(rig.device.target.device->beginScene(), gfx::Result::Ok);
    rig.r.mark();
    EXPECT_TRUE(instance->drawSubset(rig.device, 1));
    // The recorded text of the bind stands in for the shared buffer; the last bind further down,
    // from the instance's own stream, must read differently.
    const std::string levelBuffer = rig.r.calls({"setStreamSource"}).at(0);
    rig.r.mark();
    EXPECT_TRUE(level.drawSubset(rig.device, 0));
    EXPECT_TRUE(instance->drawSubset(rig.device, 0));
    EXPECT_NE(rig.r.calls({"setStreamSource"}).back(), levelBuffer);

    // With an instance alive, release drops the indices and the device buffers but keeps the
    // streams, which the instance may still refer to.
    level.release();
    EXPECT_EQ(level.streams.size(), 2u);
    EXPECT_TRUE(level.indices.empty());
    EXPECT_EQ(level.streams[1]->buffer.buffer(), nullptr);
    // Destroying the instance takes it off the level's list. Only then does the second release
    // empty the streams.
    instance.reset();
    EXPECT_TRUE(level.instances.empty());
    level.release();
    EXPECT_TRUE(level.streams.empty());
}

TEST(MeshDevice, ModelElementsDrawTheirInstanceOrElseTheShownLevel)
{
    Rig rig;
    KzMesh level;
    weightedLevel(level);
    ASSERT_TRUE(level.allocate(rig.device, "chest", "lid"));
    // Made when the level is already on the device, so it needs an allocate call of its own.
    MeshInstance instance(level);
    ASSERT_TRUE(instance.allocate(rig.device));
    ModelElement element;
    element.deviceSource = [&rig] { return rig.device; };
    ASSERT_EQ(rig.device.target.device->beginScene(), gfx::Result::Ok);
    rig.r.mark();
    // With neither level nor instance set, nothing is drawn. The next call draws the level, and
    // the third draws the instance although the level is still set. The recording is marked once,
    // so the two draws add up, and their differing stream binds show that the second did not reuse
    // the level's buffer.
    element.drawLod(0);
    EXPECT_TRUE(rig.r.calls({"drawIndexedPrimitive"}).empty());
    element.level = &level;
    element.drawLod(0);
    element.instance = &instance;
    element.drawLod(0);
    EXPECT_EQ(rig.r.calls({"drawIndexedPrimitive"}).size(), 2u);
    const auto sources = rig.r.calls({"setStreamSource"});
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_NE(sources[0], sources[1]);
    instance.deallocate();
}

} // namespace
} // namespace qm
