/*
 * Checks which packaged texture a handle attaches to for a given quality, variant and animation
 * flag, and what happens on failure, repetition and destruction. Each test writes a package, names
 * the handle with init and lets allocate search for a match. The registry keeps the handlers, so a
 * test that repeats the search with other files has to empty both registry and database in
 * between.
 */
#include "TextureFixture.h"

#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

#include <cstdio>

namespace qm::test {
namespace {

class TextureHandleAllocate : public TextureFixture {};

TEST_F(TextureHandleAllocate, CandidatesByQualityVariantAndFrame)
{
    // The packaged files, the request, and the name that should win.
    struct Case {
        std::vector<std::string> files;
        int32_t quality;
        int32_t variant;
        const char* attached;
    };
    // The search runs from the most to the least specific name. Quality 2 with variant 3 tries
    // "wall-m03-high", "wall-m03", "wall-high" and then "wall"; each of the first four rows
    // removes the winner of the row before.
    const std::vector<Case> cases = {
        {{"wall-m03-high", "wall-m03", "wall-high", "wall"}, 2, 3, "wall-m03-high"},
        {{"wall-m03", "wall-high", "wall"}, 2, 3, "wall-m03"},
        {{"wall-high", "wall"}, 2, 3, "wall-high"},
        {{"wall"}, 2, 3, "wall"},
        {{"wall"}, 0, 0, "wall"},  // no "-low": the plain name
        {{"wall-low", "wall"}, 0, 0, "wall-low"},
        {{"wall"}, 1, 5, "wall"},  // no "-m05": the plain name
    };
    for (const Case& c : cases) {
        std::vector<Item> items;
        for (const std::string& f : c.files)
            items.push_back(dds(f));
        ASSERT_TRUE(package(items));
        TextureHandle h;
        // The capital letter is deliberate: init lower-cases the name, and the packaged files are
        // in lower case.
        h.init("Wall", 0, 1, 1, 0);
        ASSERT_TRUE(h.allocate(c.quality, c.variant, 0, false)) << c.attached;
        EXPECT_STREQ(h.handler()->name(), c.attached);
        h.release(true);
        // Handlers and files left from this case could otherwise satisfy the next one, which
        // packages the same names.
        registry.destroyAll();
        db.clear();
    }
}

TEST_F(TextureHandleAllocate, AnimatedFrameTwelveTriesItsFourCandidatesInOrder)
{
    // With candidates first..4 of frame 12 packaged, the first of them is attached.
    const std::vector<std::string> candidates = {"wall0012-m03-high", "wall0012-m03", "wall0012-high", "wall0012"};
    for (size_t first = 0; first < candidates.size(); ++first) {
        std::vector<Item> items;
        // Frames 0 to 11 exist under their plain names only, so the candidates differ for frame 12
        // alone.
        for (int f = 0; f < 12; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "wall%04i", f);
            items.push_back(dds(name));
        }
        // With first at 1, the files are "wall0012-m03", "wall0012-high" and "wall0012", and the
        // first of these must win.
        for (size_t c = first; c < candidates.size(); ++c)
            items.push_back(dds(candidates[c]));
        ASSERT_TRUE(package(items));
        TextureHandle h;
        h.init("wall", 0, 1, 1, 0);
        ASSERT_TRUE(h.allocate(TextureHandle::kHigh, 3, TextureHandle::kAnimated, false)) << first;
        // Thirteen frames, 0 to 12, give a count of 12: frame 0 is the handler itself and is not
        // counted.
        ASSERT_EQ(h.frameCount(), 12);
        EXPECT_EQ(h.frame(12)->name(), candidates[first]);
        // Frame 11 falls back to its plain name although frame 12 may have a special one, so the
        // candidates are tried anew for each frame.
        EXPECT_STREQ(h.frame(11)->name(), "wall0011");
        h.release(true);
        registry.destroyAll();
        db.clear();
    }
}

TEST_F(TextureHandleAllocate, AnimationEndsAtItsFirstMissingFrame)
{
    std::vector<Item> items;
    for (int f = 0; f < 8; ++f)
        items.push_back(dds("fire000" + std::to_string(f)));
    ASSERT_TRUE(package(items));
    TextureHandle h;
    h.init("fire", 0, 1, 1, 0);
    ASSERT_TRUE(h.allocate(1, 0, TextureHandle::kAnimated, false));
    EXPECT_STREQ(h.handler()->name(), "fire0000");
    // Files 0 to 7 are present, which makes seven frames after the first. The missing eighth ends
    // the animation without an error.
    EXPECT_EQ(h.frameCount(), 7);
    EXPECT_STREQ(h.frame(7)->name(), "fire0007");
    h.release(false);
    EXPECT_EQ(h.handler(), nullptr);
    EXPECT_EQ(h.frameCount(), 0);
}

TEST_F(TextureHandleAllocate, MissingFirstFrameFails)
{
    // Frame 1 alone is not enough, since an animation has to begin at frame 0.
    ASSERT_TRUE(package({dds("fire0001")}));
    TextureHandle h;
    h.init("fire", 0, 1, 1, 0);
    EXPECT_FALSE(h.allocate(1, 0, TextureHandle::kAnimated, false));
    EXPECT_TRUE(logged(" Cannot allocate animated texture [fire]: Not found"));
    EXPECT_FALSE(h.allocate(1, 0, 0, true)); // quiet: no second message
    EXPECT_EQ(countLogged(" Cannot allocate animated texture [fire]: Not found"), 1u);
    EXPECT_FALSE(h.allocate(1, 0, 0, false));
    // The two spaces are part of the message: the word "animated" is left out between them. As a
    // different text it is reported although the animated one already was.
    EXPECT_TRUE(logged(" Cannot allocate  texture [fire]: Not found"));

    // Asked for again every frame, by this handle or another, it is reported once.
    TextureHandle other;
    other.init("fire", 0, 1, 1, 0);
    for (TextureHandle* handle : {&h, &other, &h})
        EXPECT_FALSE(handle->allocate(1, 0, 0, false));
    EXPECT_EQ(countLogged(" Cannot allocate  texture [fire]: Not found"), 1u);
}

TEST_F(TextureHandleAllocate, SecondAllocateLogsAndTakesNoSecondReference)
{
    ASSERT_TRUE(package({dds("rock")}));
    TextureHandle h;
    h.init("rock", 0, 1, 1, 0);
    ASSERT_TRUE(h.allocate(1, 0, 0, false));
    // A repeated call counts as success and keeps the attachment it finds, so one release is still
    // enough.
    EXPECT_TRUE(h.allocate(1, 0, 0, false));
    EXPECT_TRUE(logged(" Try to allocate texture [rock] twice"));
    EXPECT_TRUE(logged(" Texture [rock] already allocated. Possible reference overload"));
    EXPECT_EQ(h.handler()->referenceCount(), 1);
    h.release(false);
}

TEST_F(TextureHandleAllocate, InvalidQualityFails)
{
    ASSERT_TRUE(package({dds("rock")}));
    TextureHandle h;
    h.init("rock", 0, 1, 1, 0);
    // A quality outside 0 to 2 is refused outright, with no fallback to the plain name, although
    // "rock" is packaged.
    EXPECT_FALSE(h.allocate(3, 0, 0, false));
    EXPECT_TRUE(logged("Invalid texture quality value"));
}

TEST_F(TextureHandleAllocate, NarrowScreensChooseLowQuality)
{
    ASSERT_TRUE(package({dds("sky-low"), dds("sky-high"), dds("sky")}));
    registry.environment().quality = TextureHandle::kHigh;
    // Widths below 800 override the high quality set above. The test takes both sides of the
    // limit, 799 and 800.
    registry.environment().horizontalResolution = 799;
    TextureHandle h;
    h.init("sky", 0, 1, 1, 0);
    ASSERT_TRUE(h.allocateDefault(0, false));
    EXPECT_STREQ(h.handler()->name(), "sky-low");
    // Needed before the second search, because a handle that is still attached would keep
    // "sky-low".
    h.release(false);
    registry.environment().horizontalResolution = 800;
    ASSERT_TRUE(h.allocateDefault(0, false));
    EXPECT_STREQ(h.handler()->name(), "sky-high");
    h.release(false);
}

TEST_F(TextureHandleAllocate, DestructorReleasesAForgottenHandle)
{
    ASSERT_TRUE(package({dds("rock")}));
    // Kept outside the block to read the reference count after the handle is gone; the registry
    // still holds the handler then.
    DXTextureHandler* handler = nullptr;
    {
        TextureHandle h;
        h.init("rock", 0, 1, 1, 0);
        ASSERT_TRUE(h.allocate(1, 0, 0, false));
        handler = h.handler();
    }
    EXPECT_TRUE(logged("Unreleased texture handler to [rock]. re-Call release from destructor"));
    EXPECT_EQ(handler->referenceCount(), 0);
}

} // namespace
} // namespace qm::test
