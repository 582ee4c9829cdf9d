/*
 * Plays generated movies against a clock that moves when a test advances it, so due times can be
 * checked to a single clock unit. open() packs the bytes of a spec into a file between other bytes
 * and opens a movie on that range. step() then acts as a player would: ask whether to wait,
 * decode, note the frame, move on. The copy tests compare surface pixels with
 * SyntheticMovie::pixel, which gives the expected value for a frame and place.
 */
#include <gtest/gtest.h>

#include "PackagedMovie.h"
#include "platform/movie/Movie.h"
#include "platform/movie/synthetic/ManualMovieClock.h"
#include "platform/movie/synthetic/SyntheticMovie.h"

namespace qm::movie {
namespace {

constexpr std::int64_t kFrameTime = 100000; // 10 frames per second

SyntheticMovie spec(std::uint32_t frames = 5, bool alpha = false)
{
    SyntheticMovie m;
    // Width, height, frame count, rate, rate divisor and alpha; 10 / 1 is the rate that kFrameTime
    // matches.
    m.info = {8, 4, frames, 10, 1, alpha};
    return m;
}

class SyntheticMovieTest : public ::testing::Test {
protected:
    std::unique_ptr<Movie> open(const SyntheticMovie& m = spec())
    {
        // The range holds a raw pointer to the package's file, so the fixture keeps the package
        // alive. A second open() destroys the package of the first.
        package_ = std::make_unique<test::PackagedMovie>(m.bytes());
        return Movie::open(kSyntheticBackend, package_->range(), clock_);
    }
    // One step of a player: the frame number shown, or 0 when the frame was not due.
    std::uint32_t step(Movie& movie)
    {
        if (movie.shouldWait())
            return 0;
        EXPECT_TRUE(movie.decodeFrame());
        // Taken between decoding and moving on, so it is the number of the frame just decoded.
        const std::uint32_t shown = movie.realtimeFrame();
        movie.nextFrame();
        return shown;
    }

    ManualMovieClock clock_;
    std::unique_ptr<test::PackagedMovie> package_;
};

TEST_F(SyntheticMovieTest, OpensTheRecordInsideTheFileRange)
{
    auto movie = open(spec(7, true));
    ASSERT_TRUE(movie);
    const MovieInfo& i = movie->info();
    EXPECT_EQ(i.width, 8u);
    EXPECT_EQ(i.height, 4u);
    EXPECT_EQ(i.frameCount, 7u);
    EXPECT_EQ(i.frameRate, 10u);
    EXPECT_EQ(i.frameRateDiv, 1u);
    EXPECT_TRUE(i.hasAlpha);
    // Frames count from 1; the shown frame stays 0 until one has been decoded.
    EXPECT_EQ(movie->currentFrame(), 1u);
    EXPECT_EQ(movie->realtimeFrame(), 0u);
    EXPECT_EQ(package_->file().tell(), 0) << "the file's own position is left alone";
}

TEST_F(SyntheticMovieTest, RefusesWhatItCannotRead)
{
    test::PackagedMovie package(spec().bytes());
    FileRange past = package.range();
    // Adding kTrailing alone would still end at the end of the file; the extra byte takes the
    // range past it.
    past.length += test::PackagedMovie::kTrailing + 1;
    FileRange shifted = package.range();
    // The length is unchanged, so this range starts one byte into the record and ends one byte
    // after it.
    shifted.offset += 1;
    EXPECT_FALSE(Movie::open("bink", package.range(), clock_));
    EXPECT_FALSE(Movie::open(kSyntheticBackend, past, clock_));
    EXPECT_FALSE(Movie::open(kSyntheticBackend, shifted, clock_));
    EXPECT_FALSE(Movie::open(kSyntheticBackend, FileRange{}, clock_));

    SyntheticMovie noFrames = spec(0);
    SyntheticMovie noRate = spec();
    noRate.info.frameRate = 0;
    SyntheticMovie huge = spec();
    huge.info.width = SyntheticMovie::kMaxEdge + 1;
    for (const SyntheticMovie& bad : {noFrames, noRate, huge})
        EXPECT_FALSE(open(bad));
}

TEST_F(SyntheticMovieTest, FramesFallDueAtTheFrameRate)
{
    auto movie = open();
    EXPECT_EQ(step(*movie), 1u) << "the first frame is due at once";
    EXPECT_EQ(step(*movie), 0u);
    // Frame 2 is due at exactly 100000: at 99999 the movie still waits, and one unit more releases
    // it.
    clock_.advance(kFrameTime - 1);
    EXPECT_EQ(step(*movie), 0u);
    clock_.advance(1);
    EXPECT_EQ(step(*movie), 2u);
    clock_.advance(kFrameTime / 2);
    EXPECT_EQ(step(*movie), 0u);
    clock_.advance(kFrameTime / 2);
    EXPECT_EQ(step(*movie), 3u);
}

TEST_F(SyntheticMovieTest, PlaysEveryFrameThenStartsOver)
{
    auto movie = open(spec(3));
    std::vector<std::uint32_t> shown;
    // Each tick is half a frame time, so frames come out on ticks 0, 2, 4, 6, 8 and 10: six
    // frames, or a three-frame movie twice.
    for (int tick = 0; tick < 12; ++tick) {
        if (std::uint32_t f = step(*movie))
            shown.push_back(f);
        clock_.advance(kFrameTime / 2);
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{1, 2, 3, 1, 2, 3}));
}

TEST_F(SyntheticMovieTest, PauseStopsTheMoviesTime)
{
    auto movie = open();
    step(*movie);
    clock_.advance(kFrameTime / 2);
    movie->pause(true);
    // The repeated pause must not ask for a second resume: the single pause(false) below is
    // enough.
    movie->pause(true);
    EXPECT_TRUE(movie->paused());
    clock_.advance(10 * kFrameTime);
    EXPECT_EQ(step(*movie), 0u) << "a paused movie waits";
    movie->pause(false);
    // 50000 units ran before the pause and the 1000000 during it do not count, which leaves 50000
    // until frame 2.
    EXPECT_EQ(step(*movie), 0u) << "half a frame time is still to run";
    clock_.advance(kFrameTime / 2);
    EXPECT_EQ(step(*movie), 2u);
}

TEST_F(SyntheticMovieTest, LateFramesKeepPaceInsteadOfRacing)
{
    auto movie = open();
    step(*movie);
    // Ten frame times pass at once, yet no frame is skipped: frame 2 still comes next.
    clock_.advance(10 * kFrameTime);
    EXPECT_EQ(step(*movie), 2u);
    EXPECT_EQ(step(*movie), 0u) << "frame 3 follows a frame time after the late frame 2";
    clock_.advance(kFrameTime);
    EXPECT_EQ(step(*movie), 3u);
}

TEST_F(SyntheticMovieTest, GoToHoldsTheFrameInRangeAndMakesItDue)
{
    auto movie = open(spec(5));
    step(*movie);
    struct Case {
        std::uint32_t target, expected;
    };
    // The clock stands still in this loop, so each step succeeds because goTo made the frame due.
    // Target 0 is raised to 1 and 99 is lowered to the last frame, 5.
    for (Case c : {Case{4, 4}, Case{0, 1}, Case{99, 5}, Case{2, 2}}) {
        movie->goTo(c.target);
        EXPECT_EQ(movie->currentFrame(), c.expected);
        EXPECT_EQ(step(*movie), c.expected) << "goTo " << c.target;
    }
}

TEST_F(SyntheticMovieTest, GoToWhilePausedIsDueOnResume)
{
    auto movie = open(spec(5));
    step(*movie);
    movie->pause(true);
    clock_.advance(3 * kFrameTime);
    movie->goTo(4);
    EXPECT_EQ(step(*movie), 0u);
    // The clock does not move after the resume, so frame 4 must be due at once.
    movie->pause(false);
    EXPECT_EQ(step(*movie), 4u);
}

// A 32-bit surface wider and taller than the movie, filled with a marker.
struct Surface {
    static constexpr std::uint32_t kMarker = 0x12345678;
    std::uint32_t width, height;
    // Sized from width and height, which are declared first and so are already set when
    // Surface{12, 6} runs this initialiser.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(width) * height, kMarker);

    std::uint32_t pitch() const { return width * 4; }
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

TEST_F(SyntheticMovieTest, CopiesTheShownFrameIntoASurfaceOfAnyPitch)
{
    const SyntheticMovie m = spec(5, true);
    auto movie = open(m);
    Surface s{12, 6};
    EXPECT_FALSE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 0, 0, PixelFormat::Bgra32))
        << "nothing decoded yet";
    movie->goTo(3);
    ASSERT_TRUE(movie->decodeFrame());
    ASSERT_TRUE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 2, 1, PixelFormat::Bgra32));
    for (std::uint32_t y = 0; y < s.height; ++y)
        for (std::uint32_t x = 0; x < s.width; ++x) {
            // The 8 by 4 movie placed at 2,1 covers x 2 to 9 and y 1 to 4; the marker must survive
            // everywhere else.
            const bool inside = x >= 2 && x < 10 && y >= 1 && y < 5;
            EXPECT_EQ(s.at(x, y), inside ? m.pixel(3, x - 2, y - 1) : Surface::kMarker) << x << "," << y;
        }
}

TEST_F(SyntheticMovieTest, OpaqueSurfacesGetFullAlpha)
{
    const SyntheticMovie m = spec(5, true);
    auto movie = open(m);
    movie->decodeFrame();
    Surface s{8, 4};
    ASSERT_TRUE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 0, 0, PixelFormat::Bgrx32));
    EXPECT_EQ(s.at(5, 2), m.pixel(1, 5, 2) | 0xFF000000u);
    // Shows that the source alpha was not already full, without which the check above would prove
    // nothing.
    EXPECT_NE(m.pixel(1, 5, 2) >> 24, 0xFFu);
}

TEST_F(SyntheticMovieTest, CopyStopsAtTheSurfaceEdges)
{
    const SyntheticMovie m = spec();
    auto movie = open(m);
    movie->decodeFrame();
    Surface s{5, 3};
    ASSERT_TRUE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 1, 1, PixelFormat::Bgra32));
    // At 1,1 the 5 by 3 surface has room for 4 columns and 2 rows, so its last pixel 4,2 holds
    // movie pixel 3,1.
    EXPECT_EQ(s.at(4, 2), m.pixel(1, 3, 1));
    EXPECT_EQ(s.at(0, 2), Surface::kMarker);
    EXPECT_EQ(s.at(4, 0), Surface::kMarker);
    // A start equal to the surface's height or width leaves nothing to copy, and that counts as
    // failure.
    EXPECT_FALSE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 0, 3, PixelFormat::Bgra32));
    EXPECT_FALSE(movie->copyToBuffer(s.pixels.data(), s.pitch(), s.height, 5, 0, PixelFormat::Bgra32));
    EXPECT_FALSE(movie->copyToBuffer(nullptr, s.pitch(), s.height, 0, 0, PixelFormat::Bgra32));
}

} // namespace
} // namespace qm::movie
