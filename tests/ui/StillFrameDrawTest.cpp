// Drawing items on the recording backend: levels, screen culling, particles, halos, shadows,
// samplers and the packed colour.
#include "OverlayFixture.h"

#include "core/paths/AppPaths.h"
#include "platform/gfx/recording/RecordedObject.h"
#include "render/DeviceStateCache.h"
#include "render/DynamicBatch.h"
#include "render/material/TextureBinding.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using ::testing::ElementsAre;

// Draws items through the overlay on a backend that records device calls, then checks the quads,
// their order and the state they were drawn with. A test places items and calls frame(), which
// returns the quads of that frame; drawOrder shows how particles and quads alternated. Where a
// particle must really touch the device, the particleDraws hook sends a triangle through the
// render core's batch, so that cached state and the overlay's direct calls meet as they do in a
// frame. In the fixtures, shaders and extra files are set up before startOverlay, and items and
// hooks after it.
struct StillFrameDrawTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        ASSERT_TRUE(startOverlay({{"white", dds(0xFFFFFFFFu)}}));
    }
    // A white 64 by 64 item with its top at 100. Quads are reported by their centre, so an item at
    // x shows up at x + 32.
    StillFrameDataItem* image(const char* name, float x, int32_t order)
    {
        StillFrameDataItem* item = overlay().create(name);
        EXPECT_TRUE(item->setTexture("white", 0, false, false));
        item->setRect(x, 100, 64, 64);
        item->order = order;
        return item;
    }
};

TEST_F(StillFrameDrawTest, LevelsDrawParticlesAndImagesInOrderAndSkipTheLowest)
{
    // This order lies below the lowest level that is drawn, so the item must leave no quad.
    image("never", 0, -101);
    StillFrameDataItem* five = image("five", 100, 5);
    // The particle has a level of its own. At 3 it comes before the image of "four" at 4, although
    // its own image waits until 5.
    five->particleOrder = 3;
    ASSERT_TRUE(five->setParticle("sparks"));
    image("four", 200, 4);
    const auto quads = frame();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_THAT(drawOrder, ElementsAre("particle five", "quad", "quad"));
    EXPECT_FLOAT_EQ(quads[0].tx, 232.0f); // four: x + width / 2
    EXPECT_FLOAT_EQ(quads[1].tx, 132.0f);
}

// What the device holds at a draw, by the transcript lines that set it.
struct DrawSetting {
    std::string view, projection, declaration, stream;
    bool operator==(const DrawSetting&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the differing lines when
// a comparison fails.
void PrintTo(const DrawSetting& s, std::ostream* out)
{
    *out << "{" << s.view << "; " << s.projection << "; " << s.declaration << "; " << s.stream << "}";
}

// Overlay particles draw through the state cache between the overlay's own quads, which go to
// the device around it: a particle gets the world it asks for, not the image's drawn before
// it, and an image after a particle gets the overlay's transforms and quad again.
TEST_F(StillFrameDrawTest, ParticlesBetweenImagesDrawWithTheirStatesAndImagesWithTheirs)
{
    std::vector<gfx::Matrix> particleWorlds;
    std::vector<std::pair<size_t, size_t>> particleLines;
    fake->particleDraws = [this, &particleWorlds, &particleLines] {
        // The transcript counts before and after the draw bound the particle's own lines, so the
        // loop below can tell its drawPrimitive from those of the images.
        const size_t first = renderer->factory->transcript().count();
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint32_t colour = 0xFFFFFFFFu;
        DynamicBatch& batch = core->environment().batch();
        EXPECT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
        EXPECT_TRUE(batch.flush());
        gfx::Matrix world;
        // Read from the device after the flush, so it is the world the triangle was really drawn
        // with.
        renderer->device->device()->getTransform(gfx::TransformSlot::World, world);
        particleWorlds.push_back(world);
        particleLines.emplace_back(first, renderer->factory->transcript().count());
    };
    image("below", 100, 1);
    StillFrameDataItem* spark = image("spark", 300, 3);
    // The draws run in the order 1 "below", 2 the particle, 3 the image of "spark", 4 "above": an
    // image before the particle and two after it.
    spark->particleOrder = 2;
    ASSERT_TRUE(spark->setParticle("sparks"));
    image("above", 500, 4);
    // The second frame starts from the state that the first one left on the device and in the
    // cache.
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        particleWorlds.clear();
        particleLines.clear();
        const size_t start = renderer->factory->transcript().count();
        frame();
        ASSERT_EQ(particleWorlds.size(), 1u);
        EXPECT_TRUE(DeviceStateCache::sameBytes(particleWorlds[0], gfx::Matrix::identity()));
        // Keeps the latest line of each kind while the transcript is replayed. The particle's
        // settings are taken in too, so an image drawn after it without setting its own again
        // would be caught.
        DrawSetting now;
        std::vector<DrawSetting> imageDraws;
        const auto lines = renderer->factory->transcript().since(start);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The index i counts from the start of this frame, while the bounds are positions in
            // the whole transcript. The upper bound is the first line after the particle.
            const bool particle = start + i >= particleLines[0].first && start + i < particleLines[0].second;
            if (line.starts_with("setTransform(VIEW"))
                now.view = line;
            else if (line.starts_with("setTransform(PROJECTION"))
                now.projection = line;
            else if (line.starts_with("setVertexDeclaration("))
                now.declaration = line;
            else if (line.starts_with("setStreamSource(0,"))
                now.stream = line;
            else if (line.starts_with("drawPrimitive(") && !particle)
                imageDraws.push_back(now);
        }
        ASSERT_EQ(imageDraws.size(), 3u);
        // Image 0 comes before the particle and image 1 right after it, so equal lines mean that
        // the overlay put its transforms, declaration and stream back.
        EXPECT_EQ(imageDraws[1], imageDraws[0]);
        EXPECT_EQ(imageDraws[2], imageDraws[0]);
    }
}

// Overlay particles bind their own texture as a material does (through the shader set's stage
// textures); the images and the text between them set theirs around the cache. Each particle
// draw has the particle's texture on stage 0, not the image's or the font's before it.
struct OverlayParticleTextureTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        // Text needs both halves of the font "menu": this header and the texture of the same name
        // passed to startOverlay.
        extraFiles = {bytes(".font4", "", "menu", testFont())};
        // The shader set holds the stage textures that bindings compare (no package needed).
        core->attachShaders(paths);
        ASSERT_TRUE(startOverlay({{"white", dds(0xFFFFFFFFu)}, {"fire", dds(0xFFFF8000u)}, {"menu", dds()}}));
        // This texture belongs to the fixture and not to an item. It is allocated here so that the
        // hook has a real device texture to bind.
        fire.init("fire", TextureHandle::kFlat, 0, 0, 0);
        ASSERT_TRUE(fire.allocateDefault(0, false));
        ASSERT_TRUE(fire.handler()->allocate());
        ASSERT_NE(fire.handler()->texture(), nullptr);
        fake->particleDraws = [this] {
            // Bound through the cache on each particle draw. If the cache still believed the
            // texture to be on stage 0 after an image had replaced it there, this bind would be
            // skipped and the id noted below would be the image's.
            TextureBinding::bind(fire, 0, 0, false);
            const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const uint32_t colour = 0xFFFFFFFFu;
            DynamicBatch& batch = core->environment().batch();
            EXPECT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
            EXPECT_TRUE(batch.flush());
            particleTextures.push_back(boundOnStage0());
        };
    }
    void TearDown() override
    {
        // The handle is released before the base fixture is torn down, since no item or manager of
        // the overlay releases it.
        fire.release(true);
        OverlayFixture::TearDown();
    }
    // The texture id of the transcript's last stage-0 binding.
    std::string boundOnStage0() const
    {
        const auto lines = renderer->factory->transcript().since(0);
        // Searches backwards, so the first match is the latest binding. The prefix is 14
        // characters long, and the id runs from there to the closing bracket; without any binding
        // the result is empty.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->starts_with("setTexture(0, "))
                return line->substr(14, line->find(')') - 14);
        return "";
    }
    // The order also spaces the items out: orders 1, 3 and 7 put them at x = 100, 300 and 700, so
    // they neither overlap nor leave the screen.
    StillFrameDataItem* burning(const char* name, int32_t order, int32_t particleOrder)
    {
        StillFrameDataItem* item = overlay().create(name);
        EXPECT_TRUE(item->setTexture("white", 0, false, false));
        item->setRect(float(100 * order), 100, 64, 64);
        item->order = order;
        item->particleOrder = particleOrder;
        EXPECT_TRUE(item->setParticle("sparks"));
        return item;
    }

    AppPaths paths;
    TextureHandle fire;
    // One id for each particle draw, in drawing order; emptied before each frame that is checked.
    std::vector<std::string> particleTextures;
};

TEST_F(OverlayParticleTextureTest, EachParticleDrawBindsItsOwnTextureAfterImagesAndText)
{
    burning("one", 1, 2);
    burning("two", 3, 4);
    StillFrameDataItem* label = overlay().create("label");
    label->setRect(100, 300, 200, 20);
    label->order = 5;
    ASSERT_TRUE(label->setText("AB", 8, "menu"));
    // Here the particle comes before its own image, at level 6, directly after the text at 5. The
    // first two particles follow images, so both kinds of predecessor are covered.
    burning("three", 7, 6);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        particleTextures.clear();
        frame();
        EXPECT_EQ(particleTextures, std::vector<std::string>(3, gfx::idOf(fire.handler()->texture())));
    }
}

TEST_F(StillFrameDrawTest, ItemsOffTheScreenAreSkippedAndEdgesTouchingItAreDrawn)
{
    // The virtual screen is 1024 units wide, so this item starts beyond its right edge.
    image("right", 1025, 0);
    // From -64 to 0 the item only touches the left edge, which still counts as on the screen. Its
    // centre is -64 + 32 = -32.
    image("left", -64, 0);
    image("hidden", 10, 0)->visible = false;
    const auto quads = frame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].tx, -32.0f);
    EXPECT_FLOAT_EQ(quads[0].sx, 64.0f);
}

TEST_F(StillFrameDrawTest, AnInvisibleAlphaStillDrawsTheParticle)
{
    StillFrameDataItem* item = image("clear", 10, 1);
    item->particleOrder = 1;
    item->color.a = 0.0f;
    ASSERT_TRUE(item->setParticle("sparks"));
    // The frame has to be drawn before drawOrder is read. Alpha 0 leaves out the quad, but the
    // particle does not depend on it.
    EXPECT_TRUE(frame().empty());
    EXPECT_THAT(drawOrder, ElementsAre("particle clear"));
}

TEST_F(StillFrameDrawTest, BlurRingsDrawEightCopiesEachAtTheirDistanceAndAlpha)
{
    fake->halos = true;
    StillFrameDataItem* item = image("glow", 100, 0);
    item->blur = 2;
    item->blurPower = 2.0f;
    const auto quads = frame();
    // One quad for the item and two rings of eight: 1 + 2 * 8 = 17. The item itself is quad 0, and
    // distances are measured from it.
    ASSERT_EQ(quads.size(), 17u);
    EXPECT_EQ(quads[0].factor, 0xFF7F7F7Fu);
    for (size_t i = 1; i < 17; ++i) {
        const float dx = quads[i].tx - quads[0].tx, dy = quads[i].ty - quads[0].ty;
        // Quads 1 to 8 are the inner ring and 9 to 16 the outer one, twice as far out and fainter.
        const float expected = i <= 8 ? 5.0f : 10.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), expected, 1e-3f) << i;
        EXPECT_EQ(quads[i].factor >> 24, i <= 8 ? 85u : 51u) << i; // 255 / 3 and 255 / 5
    }
    // The item keeps its blur, but with halos switched off only its own quad is left.
    fake->halos = false;
    EXPECT_EQ(frame().size(), 1u);
}

TEST_F(StillFrameDrawTest, AShadowWithAlphaIsDrawnFirstOneUnitRightAndDown)
{
    StillFrameDataItem* item = image("shadowed", 100, 0);
    // A new item's shadow is fully transparent and costs no quad.
    EXPECT_EQ(frame().size(), 1u);
    item->shadowColor.a = 1.0f;
    const auto quads = frame();
    ASSERT_EQ(quads.size(), 2u);
    // Quad 0 is the shadow: it is drawn first so that the image covers it.
    EXPECT_FLOAT_EQ(quads[0].tx - quads[1].tx, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].ty - quads[1].ty, 1.0f);
    EXPECT_EQ(quads[0].factor, 0xFF7F7F7Fu);
}

TEST_F(StillFrameDrawTest, SharpItemsTakeTheNearestTexel)
{
    StillFrameDataItem* item = image("crisp", 100, 0);
    // Gives the filter of an ordinary item, 2, to set against the value 1 that the sharp one must
    // get.
    frame();
    EXPECT_THAT(frameCalls("setSamplerState"), ::testing::Contains("setSamplerState(0, MAGFILTER, 2) -> OK"));
    item->sharp = true;
    frame();
    EXPECT_THAT(frameCalls("setSamplerState"), ::testing::Contains("setSamplerState(0, MAGFILTER, 1) -> OK"));
}

TEST_F(StillFrameDrawTest, ScriptColourChangesTheNextDrawAndPacksClamped)
{
    ASSERT_TRUE(run("img = stillframe:create('tint') img:set('white') img.color.r = 1 img.color.g = 2 "
                    "img.color.b = -1"));
    const auto quads = frame();
    ASSERT_EQ(quads.size(), 1u);
    // Green 2 is clamped to 1 and packs as FF, blue -1 is clamped to 0 and packs as 00; red and
    // alpha are FF.
    EXPECT_EQ(quads[0].factor, 0xFFFFFF00u);
}

TEST_F(StillFrameDrawTest, SceneOnlyItemsAreSkippedInModesWithoutTheScene)
{
    image("post", 0, 0)->renderFlags = StillFrameDataItem::kSceneModes;
    // With the scene present the flag changes nothing, so the empty frame below is due to the mode
    // alone.
    EXPECT_EQ(frame().size(), 1u);
    fake->scene = false;
    EXPECT_TRUE(frame().empty());
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// An overlay particle draws through the state cache with the shader set's draw settings.
// The render objects made again after a device loss set the cache back to its defaults; the
// particle's culling and blend must still reach it, as they did before the loss.
struct OverlayParticleAfterLossTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        core->attachShaders(paths);
        ASSERT_TRUE(startOverlay({{"white", dds(0xFFFFFFFFu)}}));
        fake->particleDraws = [this] {
            const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const uint32_t colour = 0xFFFFFFFFu;
            DynamicBatch& batch = core->environment().batch();
            EXPECT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
            EXPECT_TRUE(batch.flush());
            const DeviceStateCache& cache = core->stateCache();
            // Taken after the flush, when the cache has sent the states for this triangle. One
            // pair of culling and blend is kept for each particle draw.
            particleStates.push_back({cache.sentRenderState(DeviceStateCache::CULLMODE),
                                      cache.sentRenderState(DeviceStateCache::DESTBLEND)});
        };
    }
    AppPaths paths;
    std::vector<std::pair<uint32_t, uint32_t>> particleStates;
};

TEST_F(OverlayParticleAfterLossTest, TheParticleDrawsWithItsCullingAndBlendAfterTheRenderObjectsAreMadeAgain)
{
    StillFrameDataItem* item = overlay().create("spark");
    ASSERT_TRUE(item->setTexture("white", 0, false, false));
    item->setRect(100, 100, 64, 64);
    ASSERT_TRUE(item->setParticle("sparks"));
    frame();
    // The first frame gives the reference and the second shows that the states hold from frame to
    // frame before anything is lost.
    frame();
    core->deallocate();
    // The render objects come first and the resources after them; this is the step that puts the
    // cache back to its defaults.
    ASSERT_TRUE(core->allocateRenderObjects());
    ASSERT_TRUE(core->allocateAll(0));
    frame();
    ASSERT_EQ(particleStates.size(), 3u);
    EXPECT_EQ(particleStates[1], particleStates[0]);
    EXPECT_EQ(particleStates[2], particleStates[0]);
    // Equal pairs alone could all be wrong in the same way, so the culling is also compared with a
    // fixed value.
    EXPECT_EQ(particleStates[0].first, uint32_t(gfx::Cull::None));
}

} // namespace
} // namespace qm::test
