/*
 * Measures how much of a captured sound carries one tone. The raw file is folded into one channel,
 * the quiet blocks at its end are dropped, and the last wanted blocks are tested one by one with a
 * Goertzel filter. The steps share a block of kTenth frames, 4410, so a shorter remainder at the
 * end is not looked at.
 */
#include "HeardTone.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace qm::test {

namespace {

constexpr int kRate = 44100;
constexpr int kTenth = kRate / 10;

// The left and right samples of each frame, summed, as one channel.
std::vector<double> monoFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four bytes make a frame, two little-endian samples; the division drops a cut-off last frame,
    // and a file that does not open gives no frames.
    std::vector<double> frames(bytes.size() / 4);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto sample = [&](size_t at) { return double(int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8))); };
        frames[i] = sample(4 * i) + sample(4 * i + 2);
    }
    return frames;
}

bool audible(const double* block, int count)
{
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += block[i] * block[i];
    return std::sqrt(total / count) > 100.0;
}

// The Goertzel power of one frequency over a block, against the block's whole power.
bool toneIn(const double* block, int count, double hertz)
{
    const double w = 2.0 * std::numbers::pi * hertz / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, total = 0.0;
    for (int i = 0; i < count; ++i) {
        const double s0 = block[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += block[i] * block[i];
    }
    // A pure sine of amplitude A has a squared magnitude near (A * count / 2)^2; times 2 / count
    // that is A * A * count / 2, its own total, so a pure tone scores about 1 against the limit of
    // 0.1.
    const double tone = (s1 * s1 + s2 * s2 - c * s1 * s2) * 2.0 / count;
    const double rms = std::sqrt(total / count);
    return rms > 100.0 && tone >= 0.1 * total;
}

} // namespace

ToneCount tenthsWithTone(const std::string& capturePath, double hertz, double seconds)
{
    const std::vector<double> frames = monoFrames(capturePath);
    ToneCount count;
    const size_t wanted = size_t(seconds * 10);
    size_t available = frames.size() / kTenth;
    while (available > 0 && !audible(frames.data() + (available - 1) * kTenth, kTenth))
        --available;
    // With 50 tenths left and 20 wanted this starts at 30; with 12 left it starts at 0, since the
    // unsigned subtraction would wrap.
    for (size_t t = available > wanted ? available - wanted : 0; t < available; ++t) {
        ++count.tenths;
        count.heard += toneIn(frames.data() + t * kTenth, kTenth, hertz) ? 1 : 0;
    }
    return count;
}

} // namespace qm::test
