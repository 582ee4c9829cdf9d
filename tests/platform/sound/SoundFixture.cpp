/*
 * Builds the device the sound tests share and wraps its calls in short helpers. SetUp hands a
 * memory output to the device and keeps a plain pointer to it, through which mix advances the
 * clock by hand. Tests fill a buffer with write, step with mix and split its interleaved answer
 * with left and right.
 */
#include "SoundFixture.h"

#include <cstring>

namespace qm::sound::test {

void SoundFixture::SetUp()
{
    auto memory = std::make_unique<MemoryOutput>(Rate);
    // Taken before the move below, after which memory no longer holds the output.
    output = memory.get();
    ASSERT_EQ(createDevice(std::move(memory), device), Result::Ok);
    ASSERT_EQ(device->setCooperativeLevel(&window, level::Exclusive), Result::Ok);
}

std::unique_ptr<Buffer> SoundFixture::monoBuffer(std::uint32_t flags, std::uint32_t frames)
{
    BufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = frames * 2;
    desc.format = pcmFormat(1, Rate, 16);
    std::unique_ptr<Buffer> buffer;
    // EXPECT and not ASSERT, because ASSERT works only in functions that return void.
    EXPECT_EQ(device->createBuffer(desc, buffer), Result::Ok);
    return buffer;
}

void SoundFixture::write(Buffer& buffer, std::uint32_t offset, const std::vector<std::int16_t>& samples)
{
    LockedRegion region;
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    ASSERT_EQ(buffer.lock(offset, bytes, region, 0), Result::Ok);
    std::memcpy(region.part1, samples.data(), region.size1);
    if (region.part2 != nullptr) {
        // A region that runs past the buffer's end goes on in part2, so the source continues size1
        // bytes in, counted in bytes and not in samples.
        std::memcpy(region.part2, reinterpret_cast<const std::uint8_t*>(samples.data()) + region.size1, region.size2);
    }
    ASSERT_EQ(buffer.unlock(region), Result::Ok);
}

std::vector<std::int16_t> SoundFixture::mix(std::uint32_t frames)
{
    // Drops what earlier steps mixed, so the answer holds these frames alone, two samples for
    // each.
    output->clearSamples();
    output->step(frames);
    return output->samples();
}

std::vector<std::int16_t> SoundFixture::left(const std::vector<std::int16_t>& stereo)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        out.push_back(stereo[i]);
    }
    return out;
}

std::vector<std::int16_t> SoundFixture::right(const std::vector<std::int16_t>& stereo)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 1; i < stereo.size(); i += 2) {
        out.push_back(stereo[i]);
    }
    return out;
}

} // namespace qm::sound::test
