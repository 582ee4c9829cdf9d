#include "PackagedMovie.h"

#include <gtest/gtest.h>

namespace qm::test {

PackagedMovie::PackagedMovie(const std::vector<std::uint8_t>& movie) : length_(std::int64_t(movie.size()))
{
    // Bytes around the movie that no reader may take for part of it.
    std::vector<std::uint8_t> bytes(std::size_t(kLeading), 0xA5);
    bytes.insert(bytes.end(), movie.begin(), movie.end());
    bytes.insert(bytes.end(), std::size_t(kTrailing), 0x5A);
    const std::string path = folder_.engine("data.pak");
    auto out = os::File::open(path, os::File::Mode::Write);
    EXPECT_TRUE(out && out->write(bytes.data(), std::int64_t(bytes.size())) == std::int64_t(bytes.size()));
    out.reset();
    file_ = os::File::open(path, os::File::Mode::Read);
    EXPECT_TRUE(file_);
}

} // namespace qm::test
