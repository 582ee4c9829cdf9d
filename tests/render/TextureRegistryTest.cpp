/*
 * Checks the registry and its handlers over a whole texture life: choosing the kind of handler
 * from the packaged file, sharing it between handles, loading within the limits of the device, and
 * unloading by time, by force or for lack of memory. A handler stays in the registry when its
 * texture is unloaded, so the tests may keep pointers to it. Many call allocate on a handler
 * directly, which loads the texture without taking a reference.
 */
#include "TextureFixture.h"

#include "platform/gfx/Texture.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

class TextureRegistryTest : public TextureFixture {
protected:
    using TextureFixture::TextureFixture;
    // Uses EXPECT because the function returns a value. After a failure the caller gets a default
    // description, so the test fails without using a null texture.
    gfx::SurfaceDesc levelZero(const DXTextureHandler& h)
    {
        gfx::SurfaceDesc desc;
        auto* texture = dynamic_cast<gfx::Texture*>(h.texture());
        EXPECT_NE(texture, nullptr);
        if (texture)
            texture->getLevelDesc(0, desc);
        return desc;
    }
    // Steps the timed unloading by whole seconds of real time.
    void runSeconds(float& now, int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // The clock and the elapsed time advance together: the elapsed second triggers a pass,
            // and the clock is what unload times are compared with. It is passed by reference, so
            // consecutive calls continue from one another.
            now += 1.0f;
            registry.updateUnloading(1.0, now);
        }
    }
};

TEST_F(TextureRegistryTest, TwoHandlesShareOneHandlerUnloadedFifteenSecondsAfterTheLastRelease)
{
    ASSERT_TRUE(package({dds("stone")}));
    TextureHandle a, b;
    a.init("stone", 0, 1, 1, 0);
    b.init("stone", 0, 1, 1, 0);
    // From here on, attaching a handle also creates its texture.
    ASSERT_TRUE(registry.allocateAll());
    ASSERT_TRUE(a.allocate(1, 0, 0, false));
    ASSERT_TRUE(b.allocate(1, 0, 0, false));
    DXTextureHandler* h = a.handler();
    EXPECT_EQ(h, b.handler());
    EXPECT_EQ(h->referenceCount(), 2);
    ASSERT_NE(h->texture(), nullptr);

    float now = 100.0f;
    a.release(false);
    // Longer than the 15 second delay, so the texture would be gone by now if the second reference
    // did not hold it.
    runSeconds(now, 20);
    EXPECT_NE(h->texture(), nullptr); // still referenced by b
    b.release(false);
    runSeconds(now, 1); // first seen unreferenced: scheduled for now + 15
    // The delay counts from the pass that first finds the handler unreferenced, not from the
    // release. The clock reads 121 here, so the unload time is 136.
    const float seen = now;
    EXPECT_FLOAT_EQ(h->unloadTime(), seen + 15.0f);
    runSeconds(now, 15);
    // The clock now equals the unload time of 136, which is not yet enough; the pass at 137
    // unloads the texture.
    EXPECT_NE(h->texture(), nullptr);
    runSeconds(now, 1);
    EXPECT_EQ(h->texture(), nullptr);
    // Zero means that no unloading is scheduled.
    EXPECT_EQ(h->unloadTime(), 0.0f);
}

TEST_F(TextureRegistryTest, AForcedReleaseOfTheLastReferenceUnloadsAtOnce)
{
    ASSERT_TRUE(package({dds("stone")}));
    TextureHandle a;
    a.init("stone", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(a.allocate(1, 0, 0, false));
    DXTextureHandler* h = a.handler();
    // Unloads without any call to updateUnloading.
    a.release(true);
    EXPECT_EQ(h->texture(), nullptr);
}

TEST_F(TextureRegistryTest, AtMostFiftyHandlersAreVisitedPerSecond)
{
    std::vector<Item> items;
    for (int i = 0; i < 120; ++i)
        items.push_back(dds("t" + std::to_string(1000 + i)));
    ASSERT_TRUE(package(items));
    std::vector<TextureHandle> handles(120);
    registry.allocateAll();
    for (int i = 0; i < 120; ++i) {
        handles[size_t(i)].init(("t" + std::to_string(1000 + i)).c_str(), 0, 1, 1, 0);
        ASSERT_TRUE(handles[size_t(i)].allocate(1, 0, 0, false));
        // Not forced, so all 120 textures stay loaded and wait for a pass to schedule them.
        handles[size_t(i)].release(false);
    }
    // Counts the handlers that have an unload time, which shows how far the passes have come.
    auto scheduled = [&] {
        int n = 0;
        for (int i = 0; i < registry.count(); ++i)
            n += registry.at(i)->unloadTime() != 0.0f;
        return n;
    };
    float now = 0.0f;
    registry.updateUnloading(0.5, now); // below a second: nothing
    EXPECT_EQ(scheduled(), 0);
    // Elapsed time adds up over calls, so the two halves together trigger the first pass.
    registry.updateUnloading(0.5, now);
    EXPECT_EQ(scheduled(), 50);
    // Each pass goes on where the last one stopped: 50, then 100, then the remaining 20. The clock
    // stays far below the first unload time, so no handler has dropped out of the count.
    runSeconds(now, 1);
    EXPECT_EQ(scheduled(), 100);
    runSeconds(now, 1);
    EXPECT_EQ(scheduled(), 120);
}

TEST_F(TextureRegistryTest, DdsWinsOverJpgAndKindsFollowTheFiles)
{
    image::Texels t;
    ASSERT_TRUE(package({dds("both"), {".jpg", "both", image::makeJpeg(t, 90)}, {".jpg", "photo", image::makeJpeg(t, 90)},
                         {".bik", "intro", {1, 2, 3}}}));
    // With kByFile the packaged file decides the kind of handler, and no file means no handler.
    EXPECT_EQ(registry.getOrCreate("both", TextureRegistry::kByFile, false)->kindId(), DXTextureHandler::kPacked);
    EXPECT_EQ(registry.getOrCreate("photo", TextureRegistry::kByFile, false)->kindId(),
              DXTextureHandler::kCompressedPacked);
    EXPECT_EQ(registry.getOrCreate("intro", TextureRegistry::kByFile, false)->kindId(), DXTextureHandler::kMovie);
    EXPECT_EQ(registry.getOrCreate("nothing", TextureRegistry::kByFile, false), nullptr);
    EXPECT_FALSE(registry.exists("nothing", TextureRegistry::kByFile));
    // With an explicit kind no file is needed, so the same name now counts as existing.
    EXPECT_TRUE(registry.exists("nothing", 1));
    EXPECT_EQ(registry.getOrCreate("nothing", 1, true), nullptr); // probing makes nothing
    // Only the three names with files were added; the failed and probing lookups left no entry.
    EXPECT_EQ(registry.count(), 3);
    // Sorted by name in byte order.
    EXPECT_STREQ(registry.at(0)->name(), "both");
    EXPECT_STREQ(registry.at(2)->name(), "photo");
}

TEST_F(TextureRegistryTest, TooBigForTheDeviceLoadsAtItsLimit)
{
    // Twice the limit of the adapter that the fixture uses by default.
    ASSERT_TRUE(package({dds("huge", 4096, 4096, 0xFF102030, "dxt1")}));
    // The explicit kind gives a handler, which is then loaded directly with no handle involved.
    DXTextureHandler* h = registry.getOrCreate("huge", 1, false);
    ASSERT_TRUE(h->allocate());
    EXPECT_TRUE(logged("Texture [huge] too big (4096x4096), current hardware support only (2048x2048). "
                       "Reduce to (2048x2048)"));
    EXPECT_EQ(levelZero(*h).width, 2048u);
    EXPECT_EQ(levelZero(*h).height, 2048u);
}

TEST_F(TextureRegistryTest, DetailZeroHalvesLargeImagesBelowHighQuality)
{
    ASSERT_TRUE(package({dds("wide", 2048, 1024, 0xFF102030, "l8")}));
    // The reduction needs both settings: detail 0 and a quality below high.
    registry.environment().details = 0;
    registry.environment().quality = 1;
    DXTextureHandler* h = registry.getOrCreate("wide", 1, false);
    ASSERT_TRUE(h->allocate());
    // Both sides are halved once, from 2048x1024 to 1024x512, and the message appears a single
    // time.
    EXPECT_EQ(countLogged("Downgrade image [wide] size to 1024x512"), 1u);
    EXPECT_EQ(levelZero(*h).width, 1024u);
    EXPECT_EQ(levelZero(*h).height, 512u);
}

TEST_F(TextureRegistryTest, OutOfMemoryUnloadsCachedTexturesAndRetriesOnce)
{
    ASSERT_TRUE(package({dds("cached"), dds("wanted", 8, 8)}));
    DXTextureHandler* cached = registry.getOrCreate("cached", 1, false);
    // Loaded without a handle, so its reference count is zero and it may be given up when memory
    // runs out.
    ASSERT_TRUE(cached->allocate());
    // Armed only after the first texture is loaded, so that the single failure hits the first
    // attempt for "wanted" and the retry succeeds.
    device->failCreations(gfx::Result::OutOfVideoMemory, 1);
    DXTextureHandler* wanted = registry.getOrCreate("wanted", 1, false);
    ASSERT_TRUE(wanted->allocate());
    EXPECT_EQ(cached->texture(), nullptr);
    EXPECT_TRUE(logged("Failed allocate image [wanted] 8x8. Unload all cached textures"));
    EXPECT_EQ(levelZero(*wanted).width, 8u);
}

TEST_F(TextureRegistryTest, MissingPackedFileIsLogged)
{
    ASSERT_TRUE(package({dds("other")}));
    // Getting the handler works without a file because the kind is given; the missing file shows
    // only when it is loaded.
    DXTextureHandler* h = registry.getOrCreate("gone", 1, false);
    EXPECT_FALSE(h->allocate());
    EXPECT_TRUE(logged("Missed texture [gone.dds]"));
}

TEST_F(TextureRegistryTest, ACompressedPackagedTextureIsUnpackedBeforeLoading)
{
    Item packed = dds("packed", 16, 16, 0xFF336699);
    // Items are otherwise packed raw, so this test has to ask for compression.
    packed.compress = true;
    ASSERT_TRUE(package({packed}));
    DXTextureHandler* h = registry.getOrCreate("packed", 1, false);
    ASSERT_TRUE(h->allocate());
    EXPECT_EQ(levelZero(*h).width, 16u);
}

TEST_F(TextureRegistryTest, AlphaFollowsTheFileFormat)
{
    ASSERT_TRUE(package({dds("opaque", 4, 4, 0xFF000000, "dxt1"), dds("glass", 4, 4, 0x80000000, "dxt5")}));
    DXTextureHandler* opaque = registry.getOrCreate("opaque", 1, false);
    DXTextureHandler* glass = registry.getOrCreate("glass", 1, false);
    // Whether there is alpha is known after prepare, before any texture is created.
    opaque->prepare();
    glass->prepare();
    EXPECT_FALSE(opaque->hasAlpha());
    EXPECT_TRUE(glass->hasAlpha());
    EXPECT_TRUE(glass->stateFlags() & DXTextureHandler::kAlphaKnown);
}

TEST_F(TextureRegistryTest, ReleaseUnreferencedReportsProgressAndClearsAllAllocated)
{
    ASSERT_TRUE(package({dds("a"), dds("b")}));
    std::vector<std::pair<int32_t, float>> progress;
    // Collects each report as a pair of stage and fraction.
    registry.environment().progress = [&](int32_t stage, float f) { progress.emplace_back(stage, f); };
    TextureHandle ha, hb;
    ha.init("a", 0, 1, 1, 0);
    hb.init("b", 0, 1, 1, 0);
    ASSERT_TRUE(ha.allocate(1, 0, 0, false));
    ASSERT_TRUE(hb.allocate(1, 0, 0, false));
    ASSERT_TRUE(registry.allocateAll());
    EXPECT_TRUE(registry.allAllocated());
    // Two textures give three reports, beginning at 0 and ending at 1.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], std::make_pair(14, 0.0f));
    EXPECT_EQ(progress[2], std::make_pair(14, 1.0f));
    ha.release(false);
    hb.release(false);
    // Emptied so that the last entry checked below comes from releaseUnreferenced, which reports
    // under stage 0.
    progress.clear();
    registry.releaseUnreferenced();
    EXPECT_FALSE(registry.allAllocated());
    EXPECT_EQ(progress.back(), std::make_pair(0, 1.0f));
    // The handler is still found by name; only its texture is gone.
    EXPECT_EQ(registry.find("a")->texture(), nullptr);
}

TEST_F(TextureRegistryTest, AllocateAllGoesOnPastFailuresAndDeallocateAllUnloadsEverything)
{
    ASSERT_TRUE(package({dds("good")}));
    registry.environment().resourceLog = true;
    TextureHandle good, gone;
    good.init("good", 0, 1, 1, 0);
    gone.init("gone", 0, 1, 1, 0);
    ASSERT_TRUE(good.allocate(1, 0, 0, false));
    DXTextureHandler* missing = registry.getOrCreate("gone", 1, false);
    // Attaching to a handler with no file succeeds here because nothing is created until
    // allocateAll runs.
    ASSERT_TRUE(DXTextureHandler::attach(0, missing, 0, gone));
    // One failure makes the result false, yet the other textures are still loaded, as the check on
    // "good" shows.
    EXPECT_FALSE(registry.allocateAll());
    EXPECT_TRUE(logged("Can't allocate texture handler [gone]"));
    EXPECT_NE(good.handler()->texture(), nullptr);
    // Attaching while everything is allocated creates at once; a failure fails the attachment.
    TextureHandle again;
    again.init("gone", 0, 1, 1, 0);
    EXPECT_FALSE(DXTextureHandler::attach(0, missing, 0, again));
    registry.deallocateAll();
    EXPECT_TRUE(logged("Deallocate all textures"));
    // Unloaded although a handle still refers to it, unlike with releaseUnreferenced. The handle
    // stays attached and is released below as usual.
    EXPECT_EQ(good.handler()->texture(), nullptr);
    EXPECT_FALSE(registry.allAllocated());
    // Released by hand, since a handle that is destroyed while attached logs a message.
    good.release(false);
    gone.release(false);
}

TEST_F(TextureRegistryTest, DetachingFromTheWrongHandleFails)
{
    ASSERT_TRUE(package({dds("a"), dds("b")}));
    TextureHandle ha;
    ha.init("a", 0, 1, 1, 0);
    ASSERT_TRUE(ha.allocate(1, 0, 0, false));
    DXTextureHandler* b = registry.getOrCreate("b", 1, false);
    // The refused detach leaves the handle attached to "a", which is why it is still released at
    // the end.
    EXPECT_FALSE(DXTextureHandler::detach(b, 0, ha, false));
    EXPECT_TRUE(logged("Texture [a] not attached to [b]"));
    ha.release(false);
}

} // namespace
} // namespace qm::test
