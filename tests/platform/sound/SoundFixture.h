#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/Device.h"
#include "platform/sound/memory/MemoryOutput.h"

namespace qm::sound::test {

constexpr std::uint32_t Rate = 44100;
// The flags of the engine's effect and voice buffers.
constexpr std::uint32_t EffectFlags = 0x10090 | bufcaps::LocSoftware;
constexpr std::uint32_t VoiceFlags = 0x10080 | bufcaps::LocSoftware;

// A device on the memory backend, mixing at 44100 Hz, with a window to cooperate with.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A mono 16-bit buffer at the mix rate holding `frames` frames.
    std::unique_ptr<Buffer> monoBuffer(std::uint32_t flags, std::uint32_t frames);
    // Writes `samples` at `offset` bytes through one lock.
    static void write(Buffer& buffer, std::uint32_t offset, const std::vector<std::int16_t>& samples);
    // Steps the clock by `frames` and answers what it mixed: left, right, left, ...
    std::vector<std::int16_t> mix(std::uint32_t frames);
    // The left channel of what `mix` answered.
    static std::vector<std::int16_t> left(const std::vector<std::int16_t>& stereo);
    static std::vector<std::int16_t> right(const std::vector<std::int16_t>& stereo);

    int window = 0; // its address stands for the main window
    MemoryOutput* output = nullptr;
    std::unique_ptr<Device> device;
};

} // namespace qm::sound::test
