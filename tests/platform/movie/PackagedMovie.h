#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/movie/FileRange.h"
#include "platform/os/File.h"
#include "support/TempFolder.h"

namespace qm::test {

// Movie bytes stored in a file between other bytes, the way a data package holds them.
class PackagedMovie {
public:
    static constexpr std::int64_t kLeading = 1000;
    static constexpr std::int64_t kTrailing = 777;

    explicit PackagedMovie(const std::vector<std::uint8_t>& movie);

    movie::FileRange range() const { return {file_.get(), kLeading, length_}; }
    os::File& file() { return *file_; }

private:
    TempFolder folder_;
    std::unique_ptr<os::File> file_;
    std::int64_t length_ = 0;
};

} // namespace qm::test
