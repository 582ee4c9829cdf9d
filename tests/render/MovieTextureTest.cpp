#include "TextureFixture.h"

#include "render/texture/DXCompressedPackedTextureHandler.h"
#include "render/texture/DXMovieTextureHandler.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// The movie player as the texture environment reaches it: it records what it was asked.
class MovieTextureTest : public TextureFixture {
protected:
    void SetUp() override
    {
        // Returning true tells the handler that its movie started. The suffix keeps the loop flag,
        // so one string checks both name and mode.
        registry.environment().pushMovie = [this](DXTextureHandler& h, bool loop) {
            pushed.push_back(std::string(h.name()) + (loop ? " loop" : " once"));
            return true;
        };
        registry.environment().popMovie = [this](DXTextureHandler& h) { popped.push_back(h.name()); };
    }
    std::vector<std::string> pushed, popped;
};

TEST_F(MovieTextureTest, MovieHandlerPlaysLoopingAndMakesItsSurfaceAtTheFrameSize)
{
    ASSERT_TRUE(package({{".bik", "intro", {1, 2, 3, 4}}}));
    auto* movie = static_cast<DXMovieTextureHandler*>(registry.getOrCreate("intro", TextureRegistry::kByFile, false));
    // The static_cast above checks nothing, so the kind is tested before any movie call is made.
    ASSERT_EQ(movie->kindId(), DXTextureHandler::kMovie);
    ASSERT_TRUE(movie->allocate());
    EXPECT_EQ(pushed, std::vector<std::string>{"intro loop"});
    // Size and alpha must be set before the surface is made, because createMovieSurface takes both
    // from here.
    movie->setFrameInfo(64, 32, true);
    ASSERT_TRUE(movie->createMovieSurface());
    EXPECT_TRUE(movie->hasAlpha());
    EXPECT_NE(movie->texture(), nullptr);
    EXPECT_EQ(movie->width(), 64u);
    // A playing movie makes the last release a forced one.
    TextureHandle h;
    h.init("intro", 0, 1, 1, 0);
    ASSERT_TRUE(h.allocate(1, 0, 0, false));
    h.release(false);
    EXPECT_EQ(movie->texture(), nullptr);
    EXPECT_EQ(popped, std::vector<std::string>{"intro"});
}

TEST_F(MovieTextureTest, FailedSurfaceGivesTheMovieBack)
{
    ASSERT_TRUE(package({{".bik", "intro", {1}}}));
    auto* movie = static_cast<DXMovieTextureHandler*>(registry.getOrCreate("intro", 3, false));
    ASSERT_TRUE(movie->allocate());
    movie->setFrameInfo(4, 4, false);
    // The device goes away only after allocate has started the movie, so the surface fails while
    // there is a movie to give back.
    registry.environment().device = nullptr;
    EXPECT_FALSE(movie->createMovieSurface());
    EXPECT_TRUE(logged("Can't create movie texture [intro] with 4x4"));
    EXPECT_EQ(popped, std::vector<std::string>{"intro"});
    EXPECT_FALSE(movie->hasMovie());
}

TEST_F(MovieTextureTest, CompressedTextureSwitchesToItsMovie)
{
    image::Texels t;
    // The poster has a .bik of the same name beside its .jpg, while the still has none and so
    // cannot open a movie.
    ASSERT_TRUE(package({{".jpg", "poster", image::makeJpeg(t, 90)}, {".jpg", "still", image::makeJpeg(t, 90)},
                         {".bik", "poster", {1}}}));
    auto* poster = static_cast<DXCompressedPackedTextureHandler*>(registry.getOrCreate("poster", 2, false));
    auto* still = static_cast<DXCompressedPackedTextureHandler*>(registry.getOrCreate("still", 2, false));
    EXPECT_FALSE(still->openMovie());
    ASSERT_TRUE(poster->openMovie());
    // Opened this way the movie plays once, whereas the movie handler's own allocate asks for a
    // loop.
    EXPECT_EQ(pushed, std::vector<std::string>{"poster once"});
    EXPECT_TRUE(poster->hasMovie());
    EXPECT_TRUE(poster->allocate()); // the movie's texture stays while it plays
    poster->unload();
    EXPECT_FALSE(poster->hasMovie());
}

} // namespace
} // namespace qm::test
