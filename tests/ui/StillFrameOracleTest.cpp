// The overlay's drawing sends only what the device does not already hold; the literal form
// (LiteralOverlayRenderer) sends every state of every item. On random overlays (images, masks,
// text, particles drawing through the state cache, blends, rotations, hidden and faded items,
// shadows and halos) with a scene draw through the cache before and after each frame and the
// device data lost and restored between frames, the device holds the same at every draw.
// The item transform, written out, is the product of its five matrices.
#include "LiteralOverlayRenderer.h"
#include "OverlayFixture.h"

#include "core/paths/AppPaths.h"
#include "render/DeviceStateCache.h"
#include "render/DynamicBatch.h"
#include "render/material/TextureBinding.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/DXTextureHandler.h"
#include "support/DrawStateTrace.h"
#include "ui/ItemMatrix.h"

#include <gtest/gtest.h>

#include <bit>

#include <random>

namespace qm::test {
namespace {

constexpr int kCases = 500;
constexpr float kDegrees = 0.017453292f;

struct OverlayOracleTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        extraFiles = {bytes(".font4", "", "menu", testFont())};
        core->attachShaders(paths);
        // Different sizes: the trace names a texture by the call that made it.
        ASSERT_TRUE(startOverlay({{"white", dds(0xFFFFFFFFu, 4)},
                                  {"glass", dds(0x80FFFFFFu, 8)},
                                  {"cut", dds(0xFF00FF00u, 16)},
                                  {"fire", dds(0xFFFF8000u, 32)},
                                  {"menu", dds(0xFF808080u, 64)}}));
        fire.init("fire", TextureHandle::kFlat, 0, 0, 0);
        ASSERT_TRUE(fire.allocateDefault(0, false));
        ASSERT_TRUE(fire.handler()->allocate());
        fake->halos = true;
        fake->particleDraws = [this] { sceneDraw(); };
    }
    void TearDown() override
    {
        fire.release(true);
        OverlayFixture::TearDown();
    }

    // A draw through the state cache with a texture of its own, as the scene's and the
    // particles' draws are.
    void sceneDraw()
    {
        gfx::Device& d = *renderer->device->device();
        const bool own = !drawing;
        if (own)
            d.beginScene();
        drawing = true;
        TextureBinding::bind(fire, 0, 0, false);
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint32_t colour = 0xFFFFFFFFu;
        DynamicBatch& batch = core->environment().batch();
        EXPECT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
        EXPECT_TRUE(batch.flush()) << ::testing::PrintToString(logTexts());
        if (own) {
            d.endScene();
            drawing = false;
        }
    }

    // A frame of the overlay; its particles draw the scene's way inside it.
    void present()
    {
        drawing = true;
        EXPECT_TRUE(core->presentStillFrames());
        drawing = false;
        feed();
    }
    // The trace reads the lines made since it last read (the transcript keeps two frames).
    void feed()
    {
        trace.feedAll(renderer->factory->transcript().since(fed));
        fed = renderer->factory->transcript().count();
    }

    static float pick(std::mt19937& random, float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(random);
    }
    static bool chance(std::mt19937& random, int percent)
    {
        return int(random() % 100) < percent;
    }

    // Where and how an item is drawn this frame.
    static void place(StillFrameDataItem& item, std::mt19937& random)
    {
        item.setRect(pick(random, -80, 1000), pick(random, -80, 740), pick(random, 1, 200), pick(random, 1, 200));
        item.angle = chance(random, 50) ? 0.0f : pick(random, -360, 360);
        item.rx = chance(random, 50) ? 0.0f : pick(random, -50, 50);
        item.ry = chance(random, 50) ? 0.0f : pick(random, -50, 50);
        item.visible = !chance(random, 10);
        item.setColor(pick(random, 0, 1), pick(random, 0, 1), pick(random, 0, 1),
                      chance(random, 10) ? 0.0f : pick(random, 0, 1.2f));
        item.order = int32_t(random() % 4);
        item.particleOrder = int32_t(random() % 4);
        item.renderFlags = random() % 16 & ~StillFrameDataItem::kSceneModes;
        item.sharp = chance(random, 30);
        item.wrapImage = chance(random, 30);
        item.wrapMask = chance(random, 30);
        item.frame.x = chance(random, 70) ? 0.0f : pick(random, -1, 1);
        item.frame.dx = chance(random, 70) ? 1.0f : pick(random, 0, 2);
        item.maskFrame.y = chance(random, 70) ? 0.0f : pick(random, -1, 1);
        item.shadowColor.a = chance(random, 20) ? pick(random, 0, 1) : 0.0f;
        item.blur = chance(random, 10) ? int32_t(random() % 3) : 0;
        item.blurPower = pick(random, 0, 3);
    }

    // The case's items, made the same for either form.
    void makeItems(uint32_t seed)
    {
        overlay().clear();
        std::mt19937 random(seed);
        const int count = 1 + int(random() % 6);
        static const char* const kImages[] = {"white", "glass", "cut"};
        for (int i = 0; i < count; ++i) {
            StillFrameDataItem* item = overlay().create(("item" + std::to_string(i)).c_str());
            ASSERT_NE(item, nullptr);
            if (chance(random, 20))
                EXPECT_TRUE(item->setText("Go " + std::to_string(i), 1.0f, "menu"));
            else
                EXPECT_TRUE(item->setTexture(kImages[random() % 3], 0, false, false));
            if (chance(random, 30))
                EXPECT_TRUE(item->setTexture(chance(random, 50) ? "cut" : "glass", 0, true, false));
            if (chance(random, 20))
                EXPECT_TRUE(item->setParticle("sparks"));
            place(*item, random);
        }
    }

    // The overlay's device data lost and made again, the cache back at its defaults.
    void loseDeviceData()
    {
        overlay().releaseDeviceResources();
        EXPECT_TRUE(overlay().createVertexBuffer());
        EXPECT_TRUE(overlay().restoreDeviceResources());
        core->shaders()->resetFrame();
        EXPECT_TRUE(core->stateCache().applyDefaults(false));
    }

    // Two frames of the case with the scene drawn around them; the state at each draw.
    std::vector<DrawState> play(uint32_t seed, bool literal)
    {
        if (literal)
            overlay().replaceRenderer(std::make_unique<LiteralOverlayRenderer>(*core));
        else
            overlay().replaceRenderer(std::make_unique<StillFrameRenderer>(*core));
        makeItems(seed);
        core->shaders()->resetFrame();
        EXPECT_TRUE(core->stateCache().applyDefaults(false));
        // Objects made before are named by the calls that made them; states start unknown.
        feed();
        trace.take();
        trace.forgetPlaces();
        core->environment().batch().endFrame();
        std::mt19937 random(seed ^ 0x5EEDu);
        sceneDraw();
        present();
        sceneDraw();
        if (chance(random, 30))
            loseDeviceData();
        for (const auto& item : overlay().items())
            if (chance(random, 60))
                place(*item, random);
        present();
        sceneDraw();
        feed();
        return trace.take();
    }

    AppPaths paths;
    TextureHandle fire;
    DrawStateTrace trace;
    size_t fed = 0;
    bool drawing = false;
};

TEST_F(OverlayOracleTest, EveryDrawFindsTheDeviceAsTheLiteralFormLeavesIt)
{
    size_t draws = 0;
    for (uint32_t seed = 1; seed <= uint32_t(kCases); ++seed) {
        const std::vector<DrawState> fast = play(seed, false);
        const std::vector<DrawState> literal = play(seed, true);
        ASSERT_EQ(fast.size(), literal.size()) << "case " << seed;
        for (size_t d = 0; d < fast.size(); ++d)
            ASSERT_EQ(fast[d], literal[d]) << "case " << seed << ", draw " << d << ": "
                                           << fast[d].firstDifference(literal[d]) << " (fast / literal)";
        draws += fast.size();
        renderer->factory->transcript().clear();
    }
    // Each case draws the scene at least three times; most draw items besides.
    EXPECT_GT(draws, size_t(kCases) * 6);
}

TEST(ItemTransform, IsTheProductOfItsFiveMatricesOnRandomItems)
{
    std::mt19937 random(7);
    auto any = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    StillFrameData data(nullptr);
    StillFrameDataItem* item = data.create("item");
    ASSERT_NE(item, nullptr);
    for (int i = 0; i < 20000; ++i) {
        item->x = any(-2000, 2000), item->y = any(-2000, 2000);
        item->rx = i % 3 ? any(-300, 300) : 0.0f, item->ry = i % 4 ? any(-300, 300) : 0.0f;
        item->angle = i % 5 ? any(-720, 720) : 0.0f;
        const float dx = any(-20, 20), dy = any(-20, 20), w = any(-500, 500), h = any(-500, 500);
        const ItemMatrix product = ItemMatrix::scale(w, h) * ItemMatrix::translate(-item->rx, -item->ry) *
                                   ItemMatrix::rotate(item->angle * kDegrees) *
                                   ItemMatrix::translate(item->rx, item->ry) *
                                   ItemMatrix::translate(item->x + w / 2 + dx, item->y + h / 2 + dy);
        const ItemMatrix built = item->buildTransform(dx, dy, w, h);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                // Bit for bit: the device's transcript tells 0 from -0.
                ASSERT_EQ(std::bit_cast<uint32_t>(built.m[r][c]), std::bit_cast<uint32_t>(product.m[r][c]))
                    << "case " << i << " [" << r << "][" << c << "]: " << built.m[r][c] << " / " << product.m[r][c];
    }
}

} // namespace
} // namespace qm::test
