/*
 * Tests the FFmpeg movie backend by a round trip: known frames are encoded in memory, placed
 * inside a larger package file, opened through Movie::open and compared after decoding. Lossless
 * movies must match pixel for pixel, while predicted ones use flat colours and a tolerance. Frames
 * are numbered from 1, and going past the last returns to the first. nextFrame and goTo choose a
 * frame, and decodeFrame has to run before its picture is looked at.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PackagedMovie.h"
#include "platform/movie/Movie.h"
#include "platform/movie/ffmpeg/FfmpegMovieWriter.h"
#include "platform/movie/synthetic/ManualMovieClock.h"
#include "platform/movie/synthetic/SyntheticMovie.h"

namespace qm::movie {
namespace {

using Codec = FfmpegMovieWriter::Codec;

// Draws the synthetic backend's frames, so both backends show the same known pictures.
std::vector<std::uint8_t> encode(const SyntheticMovie& m, Codec codec)
{
    // Writes each pixel from its lowest byte up, so a value laid out as 0xAARRGGBB becomes the
    // bytes B, G, R, A.
    return FfmpegMovieWriter::write(m.info, codec, [&m](std::uint32_t n, std::uint8_t* bgra) {
        for (std::uint32_t y = 0; y < m.info.height; ++y)
            for (std::uint32_t x = 0; x < m.info.width; ++x)
                for (int c = 0; c < 4; ++c)
                    *bgra++ = static_cast<std::uint8_t>(m.pixel(n, x, y) >> (8 * c));
    });
}

// One colour per frame, far apart, for codecs that are not exact.
std::uint32_t flatColour(std::uint32_t frame)
{
    // Frame 1 has red 188 and blue 18, frame 12 has red 56 and blue 216. Neighbours differ by 12
    // in red and 18 in blue, well above the tolerance of 6, so a picture one frame off is noticed.
    // Frame numbers must stay at 14 or below, as 15 * 18 = 270 would spill from blue into green.
    return 0xFF000000u | (200 - frame * 12) << 16 | 0x80u << 8 | (frame * 18);
}

class FfmpegMovieTest : public ::testing::Test {
protected:
    std::unique_ptr<Movie> open(const std::vector<std::uint8_t>& bytes)
    {
        EXPECT_FALSE(bytes.empty()) << "the encoder made no movie";
        // Kept in the fixture so that the file behind the range stays open while the test uses the
        // movie. Another call replaces it, so a movie opened earlier should no longer be in use.
        package_ = std::make_unique<test::PackagedMovie>(bytes);
        return Movie::open(kFfmpegBackend, package_->range(), clock_);
    }
    std::vector<std::uint32_t> shownFrame(const Movie& movie)
    {
        // Rows are packed without padding, width * 4 bytes each, so pixel (x, y) is at index y *
        // width + x.
        std::vector<std::uint32_t> out(std::size_t(movie.info().width) * movie.info().height);
        EXPECT_TRUE(movie.copyToBuffer(out.data(), movie.info().width * 4, movie.info().height, 0, 0,
                                       PixelFormat::Bgra32));
        return out;
    }
    void expectExact(const Movie& movie, const SyntheticMovie& m, std::uint32_t frame)
    {
        // Mismatches are counted so that a wrong frame gives one message and not one for each
        // pixel.
        const std::vector<std::uint32_t> got = shownFrame(movie);
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < m.info.height; ++y)
            for (std::uint32_t x = 0; x < m.info.width; ++x)
                wrong += got[std::size_t(y) * m.info.width + x] != m.pixel(frame, x, y);
        EXPECT_EQ(wrong, 0u) << "pixels differing from frame " << frame;
    }
    static bool near(std::uint32_t a, std::uint32_t b, int tolerance)
    {
        // The shift binds tighter than the mask, so each pass compares one 8-bit channel, alpha
        // included.
        for (int c = 0; c < 32; c += 8)
            if (std::abs(int(a >> c & 0xFF) - int(b >> c & 0xFF)) > tolerance)
                return false;
        return true;
    }

    ManualMovieClock clock_;
    std::unique_ptr<test::PackagedMovie> package_;
};

TEST_F(FfmpegMovieTest, DecodesALosslessMovieWithAlphaExactly)
{
    SyntheticMovie m;
    // In order: width, height, frame count, rate, rate divisor and alpha.
    m.info = {16, 8, 6, 10, 1, true};
    auto movie = open(encode(m, Codec::Lossless));
    ASSERT_TRUE(movie);
    const MovieInfo& i = movie->info();
    EXPECT_EQ(i.width, 16u);
    EXPECT_EQ(i.height, 8u);
    EXPECT_EQ(i.frameCount, 6u);
    // Compares the quotient, because 10/1 may come back as another fraction of equal value.
    EXPECT_EQ(double(i.frameRate) / i.frameRateDiv, 10.0);
    EXPECT_TRUE(i.hasAlpha);
    for (std::uint32_t n = 1; n <= 6; ++n) {
        ASSERT_TRUE(movie->decodeFrame());
        EXPECT_EQ(movie->realtimeFrame(), n);
        expectExact(*movie, m, n);
        movie->nextFrame();
    }
    ASSERT_TRUE(movie->decodeFrame()) << "after the last frame comes the first again";
    expectExact(*movie, m, 1);
    movie->goTo(4);
    ASSERT_TRUE(movie->decodeFrame());
    expectExact(*movie, m, 4);
    EXPECT_EQ(package_->file().tell(), 0) << "the file's own position is left alone";
}

TEST_F(FfmpegMovieTest, AMovieWithoutAlphaIsOpaque)
{
    SyntheticMovie m;
    m.info = {6, 4, 2, 25, 1, false};
    auto movie = open(encode(m, Codec::Lossless));
    ASSERT_TRUE(movie);
    EXPECT_FALSE(movie->info().hasAlpha);
    EXPECT_EQ(movie->info().frameCount, 2u);
    movie->goTo(2);
    ASSERT_TRUE(movie->decodeFrame());
    expectExact(*movie, m, 2);
}

TEST_F(FfmpegMovieTest, GoesToFramesBetweenKeyFramesBothWays)
{
    MovieInfo info{32, 16, 12, 30000, 1001, false};
    const auto bytes = FfmpegMovieWriter::write(info, Codec::Predicted, [&info](std::uint32_t n, std::uint8_t* bgra) {
        const std::uint32_t colour = flatColour(n);
        for (std::size_t p = 0; p < std::size_t(info.width) * info.height; ++p)
            for (int c = 0; c < 4; ++c)
                *bgra++ = static_cast<std::uint8_t>(colour >> (8 * c));
    });
    auto movie = open(bytes);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->info().frameCount, 12u);
    EXPECT_EQ(movie->info().frameRate, 30000u);
    EXPECT_EQ(movie->info().frameRateDiv, 1001u);
    // The order mixes jumps ahead with jumps back. A predicted frame builds on earlier ones, so
    // going from 10 back to 3 cannot simply decode onward; it has to restart from an earlier key
    // frame.
    for (std::uint32_t target : {10u, 3u, 7u, 12u, 1u}) {
        movie->goTo(target);
        ASSERT_TRUE(movie->decodeFrame());
        // Row 8, column 16 of a 32 by 16 picture, away from the edges.
        const std::uint32_t centre = shownFrame(*movie)[8 * 32 + 16];
        EXPECT_TRUE(near(centre, flatColour(target), 6)) << std::hex << centre << " for frame " << std::dec << target;
    }
}

TEST_F(FfmpegMovieTest, RefusesBytesThatAreNoMovie)
{
    EXPECT_FALSE(open(std::vector<std::uint8_t>(4096, 0x33)));
    SyntheticMovie m;
    m.info = {4, 4, 1, 10, 1, false};
    // The synthetic backend's own bytes are no movie to FFmpeg, so the chosen backend must refuse
    // them.
    EXPECT_FALSE(open(m.bytes()));
}

TEST_F(FfmpegMovieTest, AMovieCutShortStillReachesItsLastFrame)
{
    SyntheticMovie m;
    m.info = {64, 64, 8, 10, 1, false};
    std::vector<std::uint8_t> bytes = encode(m, Codec::Lossless);
    // Keeps the first two thirds, so the later part of the stream is gone while the start is
    // intact.
    bytes.resize(bytes.size() * 2 / 3);
    auto movie = open(bytes);
    ASSERT_TRUE(movie) << "the cut movie is not recognised at all";
    for (std::uint32_t n = 1; n <= movie->info().frameCount; ++n) {
        // The result is ignored because frames beyond the cut may fail to decode. The frame number
        // must advance all the same, or playback would never reach its end.
        movie->decodeFrame();
        EXPECT_EQ(movie->realtimeFrame(), n);
        movie->nextFrame();
    }
}

} // namespace
} // namespace qm::movie
