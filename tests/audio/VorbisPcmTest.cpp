#include "audio/VorbisPcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace qm::test {
namespace {

// Samples at the edges of the reader's conversion, with what it gives for each: halves
// round to even, the 16-bit range limits, and products past 2^31 or not a number overflow
// to the lowest value.
struct Edge {
    float sample;
    int16_t pcm;
};

const Edge kEdges[] = {
    {0.0f, 0},
    {-0.0f, 0},
    {0.5f / 32768, 0},
    {1.5f / 32768, 2},
    {2.5f / 32768, 2},
    {-0.5f / 32768, 0},
    {-1.5f / 32768, -2},
    {-2.5f / 32768, -2},
    {1000.49f / 32768, 1000},
    {32767.4f / 32768, 32767},
    {32767.5f / 32768, 32767},
    {1.0f, 32767},
    {1.7f, 32767},
    {-1.0f, -32768},
    {-32768.5f / 32768, -32768},
    {-1.3f, -32768},
    {65535.99f, 32767}, // a product just below 2^31
    {65536.0f, -32768}, // 2^31
    {-65536.0f, -32768},
    {1e30f, -32768},
    {std::numeric_limits<float>::infinity(), -32768},
    {-std::numeric_limits<float>::infinity(), -32768},
    {std::numeric_limits<float>::quiet_NaN(), -32768},
    {-std::numeric_limits<float>::quiet_NaN(), -32768},
    {std::numeric_limits<float>::denorm_min(), 0},
};

// Every edge in every channel and at every place of a vector, for one to three channels and
// lengths around the vector widths.
TEST(VorbisPcm, EdgesPackAsTheReaderPacksThemInEveryChannelAndPlace)
{
    constexpr size_t kEdgeCount = std::size(kEdges);
    for (const auto pack : {packPcm16, packPcm16Portable}) {
        for (int channels = 1; channels <= 3; ++channels) {
            for (size_t frames : {size_t(0), size_t(7), size_t(8), size_t(9), kEdgeCount * 3 + 5}) {
                std::vector<std::vector<float>> input(static_cast<size_t>(channels), std::vector<float>(frames));
                std::vector<const float*> pointers;
                for (int c = 0; c < channels; ++c) {
                    for (size_t j = 0; j < frames; ++j)
                        input[size_t(c)][j] = kEdges[(j + size_t(c) * 5) % kEdgeCount].sample;
                    pointers.push_back(input[size_t(c)].data());
                }
                std::vector<uint8_t> out(frames * size_t(channels) * 2 + 1, 0xAB);
                pack(pointers.data(), channels, frames, out.data());
                for (size_t j = 0; j < frames; ++j) {
                    for (int c = 0; c < channels; ++c) {
                        const size_t at = 2 * (j * size_t(channels) + size_t(c));
                        const int16_t pcm = kEdges[(j + size_t(c) * 5) % kEdgeCount].pcm;
                        ASSERT_EQ(out[at], uint8_t(uint16_t(pcm))) << channels << " channels, frame " << j;
                        ASSERT_EQ(out[at + 1], uint8_t(uint16_t(pcm) >> 8)) << channels << " channels, frame " << j;
                    }
                }
                EXPECT_EQ(out.back(), 0xAB); // nothing past the frames
            }
        }
    }
}

} // namespace
} // namespace qm::test
