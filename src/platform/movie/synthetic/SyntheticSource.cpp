/*
 * Opens a movie from the record at the start of a range and paints each requested frame from its
 * formula.
 */
#include "platform/movie/synthetic/SyntheticSource.h"

#include <cstdint>

namespace qm::movie {

std::unique_ptr<SyntheticSource> SyntheticSource::open(const FileRange& range)
{
    std::uint8_t record[SyntheticMovie::kRecordSize];
    // A short read is refused too, so parse never sees unfilled bytes.
    if (!range.valid() || range.read(0, record, sizeof record) != std::int64_t(sizeof record))
        return nullptr;
    auto movie = SyntheticMovie::parse(record, sizeof record);
    return movie ? std::make_unique<SyntheticSource>(*movie) : nullptr;
}

bool SyntheticSource::decode(std::uint32_t number, std::uint8_t* bgra)
{
    if (number < 1 || number > movie_.info.frameCount)
        return false;
    for (std::uint32_t y = 0; y < movie_.info.height; ++y) {
        for (std::uint32_t x = 0; x < movie_.info.width; ++x) {
            const std::uint32_t p = movie_.pixel(number, x, y);
            // Low byte first turns 0xAARRGGBB into B, G, R, A: 0x4E140A03 is written as 03 0A 14
            // 4E.
            for (int c = 0; c < 4; ++c)
                *bgra++ = static_cast<std::uint8_t>(p >> (8 * c));
        }
    }
    return true;
}

} // namespace qm::movie
