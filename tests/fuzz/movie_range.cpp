// Movie byte ranges: the bytes placed inside a larger file, between other bytes, and opened
// as a range of it by both backends; a few frames decoded, one out of order, and copied out.
#include "FuzzSupport.h"
#include "platform/movie/FileRange.h"
#include "platform/movie/Movie.h"
#include "platform/movie/synthetic/ManualMovieClock.h"
#include "platform/os/File.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBefore = 7;
constexpr std::size_t kAfter = 5;

void play(qm::movie::Movie& movie, qm::movie::ManualMovieClock& clock)
{
    static std::vector<std::uint8_t> surface(64 * 4 * 32);
    for (int i = 0; i < 3; ++i) {
        movie.decodeFrame();
        movie.copyToBuffer(surface.data(), 64 * 4, 32, 3, 2, qm::movie::PixelFormat::Bgrx32);
        clock.advance(40000);
        movie.shouldWait();
        movie.nextFrame();
    }
    movie.goTo(movie.info().frameCount);
    movie.decodeFrame();
    movie.goTo(2);
    movie.decodeFrame();
    movie.copyToBuffer(surface.data(), 64 * 4, 32, 0, 0, qm::movie::PixelFormat::Bgra32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size == 0 || size > 1 << 20)
        return 0;
    std::vector<std::uint8_t> bytes(kBefore, 0x5A);
    bytes.insert(bytes.end(), data, data + size);
    bytes.insert(bytes.end(), kAfter, 0xA5);
    qm::fuzz::writeFile("movie.bin", bytes);
    const auto file = qm::os::File::open(qm::fuzz::folder().engine("movie.bin"), qm::os::File::Mode::Read);
    if (!file)
        return 0;
    const qm::movie::FileRange range{file.get(), std::int64_t(kBefore), std::int64_t(size)};
    for (const auto backend : {qm::movie::kSyntheticBackend, qm::movie::kFfmpegBackend}) {
        qm::movie::ManualMovieClock clock;
        if (auto movie = qm::movie::Movie::open(backend, range, clock))
            play(*movie, clock);
    }
    return 0;
}
