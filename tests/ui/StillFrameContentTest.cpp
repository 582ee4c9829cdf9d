// What items show: textures and their reuse, animated frames, masks, movies and particles;
// and the script classes around them.
#include "OverlayFixture.h"

#include "ImageMaker.h"
#include "render/texture/DXTextureHandler.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// Gives an item named "box" textures, animations, masks, particles and movies, partly from C++ and
// partly from script, and checks what it then holds and logs. SetUp starts the overlay with a
// handful of in-memory textures and keeps the item in item_, which the tests share. Time moves
// only when a test calls tick, so animation frames and emitted particle points are read after it.
// Loads are counted from the renderer's recorded calls, and missing resources are judged by a
// false result together with a log line.
struct StillFrameContentTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        ASSERT_TRUE(startOverlay({{"logo", dds()},
                                  {"Logo-m01", dds()},
                                  {"anim0000", dds()},
                                  {"anim0001", dds()},
                                  {"anim0002", dds()}}));
        item_ = overlay().create("box");
    }
    // Counts the loads since the previous mark and then marks again, so successive calls each see
    // only their own loads. Matching the DEFAULT pool leaves the staging copy out, which makes one
    // load count as 1, not 2.
    size_t textureCreations()
    {
        // A load is one device texture and its staging copy in system memory.
        size_t n = 0;
        for (const std::string& call : renderer->calls({"createTexture"}))
            n += call.find(", DEFAULT)") != std::string::npos;
        renderer->mark();
        return n;
    }
    StillFrameDataItem* item_ = nullptr;
};

TEST_F(StillFrameContentTest, TheSameNameIsLoadedOnceAndAnotherNameOrVariantReloads)
{
    // Drops the calls recorded during SetUp, so that the count below covers the script's two set
    // calls alone.
    renderer->mark();
    ASSERT_TRUE(run("img = stillframe:get('box') first = img:set('logo') second = img:set('logo')"));
    EXPECT_EQ(global("first"), "true");
    EXPECT_EQ(global("second"), "true");
    EXPECT_EQ(textureCreations(), 1u);
    // A capitalised name is another request: the handle is set up again.
    EXPECT_TRUE(item_->setTexture("Logo", 0, false, false));
    EXPECT_EQ(textureCreations(), 1u);
    // The variant belongs to the request: the name used at the start with variant 1 instead of 0
    // costs another load.
    EXPECT_TRUE(item_->setTexture("logo", 1, false, false));
    EXPECT_EQ(textureCreations(), 1u);
    EXPECT_FALSE(item_->setTexture("", 0, false, false));
    EXPECT_TRUE(logged("Can't set empty texture name for stillframe [box]"));
}

TEST_F(StillFrameContentTest, TextureAnimationStopsOnTheLastFrameUnlessItLoops)
{
    ASSERT_TRUE(item_->setTexture("anim", 0, false, true));
    // Three files, 0000 to 0002, give 2 here: the value is the index of the last frame, not the
    // number of frames.
    ASSERT_EQ(item_->image().frameCount(), 2);
    item_->textureFrameFps = 3.0f;
    item_->textureFrameLoop = false;
    item_->setEffect(SFE_TEXTURE_ANIMATE, 100.0f);
    std::vector<int32_t> frames;
    for (int i = 0; i < 5; ++i) {
        // At 3 frames a second, a tick of a third of a second advances one frame. The first sample
        // is still frame 0, so the end is reached on the third.
        tick(1.0 / 3.0);
        frames.push_back(item_->image().currentFrame());
    }
    EXPECT_THAT(frames, ::testing::ElementsAre(0, 1, 2, 2, 2));
    item_->textureFrameLoop = true;
    // Rewinds the position left at the end by the first run, so that the looping run starts from
    // frame 0 as well.
    item_->textureFramePos = 0.0f;
    frames.clear();
    for (int i = 0; i < 5; ++i) {
        tick(1.0 / 3.0);
        frames.push_back(item_->image().currentFrame());
    }
    // After frame 2 the position wraps to 0 instead of holding.
    EXPECT_THAT(frames, ::testing::ElementsAre(0, 1, 2, 0, 1));
}

TEST_F(StillFrameContentTest, AnimatedTexturesComeBackAnimatedAfterADeviceReset)
{
    ASSERT_TRUE(item_->setTexture("anim", 0, false, true));
    // With the third argument true the texture goes to the mask, so the reset has both an animated
    // image and a mask to bring back.
    ASSERT_TRUE(item_->setTexture("logo", 0, true, false));
    core->deallocate();
    EXPECT_EQ(item_->image().handler(), nullptr);
    ASSERT_TRUE(core->restoreAfterRecreate());
    EXPECT_EQ(item_->image().frameCount(), 2);
    // Index 2 is the last frame: checking it shows that the whole sequence was loaded again, not
    // just its first texture.
    ASSERT_NE(item_->image().frame(2), nullptr);
    EXPECT_NE(item_->image().frame(2)->texture(), nullptr);
    ASSERT_NE(item_->mask().handler(), nullptr);
    EXPECT_NE(item_->mask().handler()->texture(), nullptr);
    EXPECT_EQ(frame().size(), 1u);
}

TEST_F(StillFrameContentTest, ParticleMasksNeedAParticleAndEmitWhereTheMaskIsSet)
{
    EXPECT_FALSE(item_->setParticleMask("mask"));
    EXPECT_TRUE(logged("Fail setup particle mask for SF [box]: Assign particle first"));
    EXPECT_FALSE(item_->setParticle("missing"));
    EXPECT_TRUE(logged("Can't create particle [missing] for sf [box]"));
    item_->setRect(0, 0, 8, 8);
    // The name is given with a capital, but the log line below shows it in lower case.
    ASSERT_TRUE(item_->setParticle("Sparks"));
    EXPECT_TRUE(logged("Show particle [box] (sparks)"));
    EXPECT_FALSE(item_->setParticleMask("absent"));
    EXPECT_TRUE(logged("\t\tFailed load resource [absent.png] with mask []: NOT FOUND"));
    for (const auto& [color, points] : {std::pair{0xFFFFFFFFu, size_t(16)}, std::pair{0xFF000000u, size_t(0)}}) {
        image::Texels t;
        t.width = t.height = 4;
        t.color = color;
        // The file is replaced under the same name, so the second setParticleMask must read it
        // again; a reused white mask would still give 16 points.
        fake->files["mask.png"] = image::makePng(t, false, false);
        ASSERT_TRUE(item_->setParticleMask("mask"));
        // Points reach the particle during an update, not when the mask is set. The 8 by 8 item
        // gets 16 from the white 4 by 4 mask and none from the black one.
        tick(0.01);
        EXPECT_EQ(fake->lastParticle->points.size(), points) << std::hex << color;
    }
    // A huge item samples no more than the mask holds.
    item_->setRect(0, 0, 1e9f, 1e9f);
    // The black mask of the loop's last pass is still set, hence no points.
    tick(0.01);
    EXPECT_EQ(fake->lastParticle->points.size(), 0u);
}

TEST_F(StillFrameContentTest, AMissingMovieLeavesNoSurface)
{
    EXPECT_FALSE(item_->setVideo("intro"));
    EXPECT_TRUE(logged("Can't create video surface [intro] for stillframe [box]"));
    EXPECT_FALSE(item_->setVideo(""));
    EXPECT_TRUE(logged("Can't set empty video name for stillframe [box]"));
}

TEST_F(StillFrameContentTest, ScriptClassesEventsAndConstants)
{
    ASSERT_TRUE(run(R"(
        img = stillframe:get('box')
        first = img:setEvent(0, "a")
        second = img:setEvent(0, "b")
        kept = img:getEvent(0)
        fresh = img:getEvent(3)
        rotate = Image.Rotate
        classes = stillframe:classof() .. img:classof() .. img.color:classof() .. img.frame:classof()
        img.shadow_color:set(1, 0, 0)
        img.anim_frames = 0
        frames = img.anim_frames
        img.order = 7
    )"));
    EXPECT_EQ(global("first"), "true");
    // A second handler for the same event is refused and the first stays, as getEvent shows
    // further down.
    EXPECT_EQ(global("second"), "false");
    EXPECT_TRUE(logged("Can't set event StillFrameDataItem::[box].onMouseOver = [b]: Already assigned to [a]"));
    EXPECT_EQ(global("kept"), "a");
    // An event without a handler reads as an empty string, not nil.
    EXPECT_EQ(global("fresh"), "");
    EXPECT_EQ(global("rotate"), "6");
    EXPECT_EQ(global("classes"), "StillFrameImageColorFrame");
    // The script wrote 0, but an item has at least one animation frame.
    EXPECT_EQ(global("frames"), "1");
    EXPECT_EQ(item_->shadowColor.r, 1.0f);
    // Setting three components leaves the shadow's alpha at 0.
    EXPECT_EQ(item_->shadowColor.a, 0.0f);
    EXPECT_EQ(item_->order, 7);
    // A colour held past its image is refused, not read.
    ASSERT_TRUE(run("c = img.color stillframe:delete('box') r = c.r"));
    // The script still holds the colour after its image is deleted; reading a component then
    // yields nil and a log line.
    EXPECT_EQ(global("r"), "nil");
    EXPECT_TRUE(logged("Color: object was released"));
}

} // namespace
} // namespace qm::test
