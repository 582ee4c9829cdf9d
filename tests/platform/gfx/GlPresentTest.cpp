#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL.h>

#include "GlFixture.h"

namespace qm::gfx::test {
namespace {

GammaRamp identityRamp()
{
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<std::uint16_t>(i * 257);
    return ramp;
}

// Red inverted, green as it is, blue fixed at 128; entries off the exact levels.
GammaRamp inverseRamp()
{
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<std::uint16_t>(std::max((255 - i) * 257 - 100, 0));
        ramp.green[i] = static_cast<std::uint16_t>(std::max(i * 257 - 120, 0));
        ramp.blue[i] = static_cast<std::uint16_t>(128 * 257);
    }
    return ramp;
}

// A colour as the display shows it through `ramp`: each channel's entry to the nearest 8-bit level.
std::uint32_t shown(const GammaRamp& ramp, std::uint32_t color)
{
    const auto level = [](std::uint16_t entry) { return static_cast<std::uint32_t>(std::lround(entry / 257.0)); };
    return level(ramp.red[color >> 16 & 0xFF]) << 16 | level(ramp.green[color >> 8 & 0xFF]) << 8
        | level(ramp.blue[color & 0xFF]);
}

class GlPresentTest : public GlFixture {
protected:
    // A colour without alpha as opaque.
    static std::uint32_t opaque(std::uint32_t color) { return color >> 24 ? color : 0xFF000000 | color; }

    // Top half `top`, bottom half `bottom`, each half's right side `right` when given.
    void fill(std::uint32_t top, std::uint32_t bottom, std::uint32_t right = 0)
    {
        const auto half = static_cast<std::int32_t>(kSize / 2);
        const auto size = static_cast<std::int32_t>(kSize);
        const Rect topRect{0, 0, size, half};
        const Rect bottomRect{0, half, size, size};
        ASSERT_EQ(device->clear({&topRect, 1}, clearflag::Target, opaque(top), 1.0f, 0), Result::Ok);
        ASSERT_EQ(device->clear({&bottomRect, 1}, clearflag::Target, opaque(bottom), 1.0f, 0), Result::Ok);
        if (right) {
            const Rect rightRect{half, 0, size, size};
            ASSERT_EQ(device->clear({&rightRect, 1}, clearflag::Target, 0xFF000000 | right, 1.0f, 0), Result::Ok);
        }
    }

    std::vector<std::uint32_t> readFront()
    {
        Ref<Surface> front;
        std::vector<std::uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, Pool::SystemMem, front), Result::Ok);
        EXPECT_EQ(device->getFrontBufferData(0, front.get()), Result::Ok);
        LockedRect locked;
        EXPECT_EQ(front->lockRect(locked, nullptr, lock::ReadOnly), Result::Ok);
        for (std::uint32_t y = 0; y < kSize; ++y)
            std::memcpy(&pixels[y * kSize], static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch, kSize * 4);
        front->unlockRect();
        return pixels;
    }

    // What the window shows, top row first (the hidden window's surface keeps it after the swap).
    static std::vector<std::uint32_t> readWindow()
    {
        std::vector<std::uint32_t> rows(kSize * kSize);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<std::uint32_t> pixels(kSize * kSize);
        for (std::uint32_t y = 0; y < kSize; ++y)
            std::copy_n(&rows[(kSize - 1 - y) * kSize], kSize, &pixels[y * kSize]);
        return pixels;
    }
};

TEST_F(GlPresentTest, TheWindowShowsTheFrameUprightThroughTheRamp)
{
    for (const GammaRamp& ramp : {identityRamp(), inverseRamp()}) {
        device->setGammaRamp(0, 0, ramp);
        fill(0x4080C0, 0x10E020);
        ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
        const auto window = readWindow();
        EXPECT_EQ(window[0] & 0xFFFFFF, shown(ramp, 0x4080C0)) << std::hex << window[0];
        EXPECT_EQ(window[31 * kSize + 63] & 0xFFFFFF, shown(ramp, 0x4080C0)) << std::hex << window[31 * kSize + 63];
        EXPECT_EQ(window[32 * kSize] & 0xFFFFFF, shown(ramp, 0x10E020)) << std::hex << window[32 * kSize];
        EXPECT_EQ(window[63 * kSize + 63] & 0xFFFFFF, shown(ramp, 0x10E020)) << std::hex << window[63 * kSize + 63];
    }
}

// A source rectangle of another size than the window is stretched over it with linear
// filtering of the colours the ramp gives.
TEST_F(GlPresentTest, AStretchedSourceRectangleFillsTheWindow)
{
    const GammaRamp ramp = inverseRamp();
    device->setGammaRamp(0, 0, ramp);
    fill(0x000000, 0x0000FF, 0xFFFF00);
    const Rect source{16, 0, 48, 16}; // in the top half: black left, yellow right
    ASSERT_EQ(device->present(&source, nullptr), Result::Ok);
    const auto window = readWindow();
    const std::uint32_t left = shown(ramp, 0x000000);
    const std::uint32_t right = shown(ramp, 0xFFFF00);
    for (std::uint32_t y : {0u, 31u, 63u}) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            // Window pixel x samples source x 16 + (x + 0.5) / 2; texels 16..31 are black.
            const double at = 16 + (x + 0.5) / 2 - 0.5;
            const double t = std::clamp(at - 31, 0.0, 1.0);
            for (int shift : {16, 8, 0}) {
                const double a = left >> shift & 0xFF;
                const double b = right >> shift & 0xFF;
                const int expected = static_cast<int>(std::lround(a + (b - a) * t));
                const int got = static_cast<int>(window[y * kSize + x] >> shift & 0xFF);
                EXPECT_LE(std::abs(got - expected), 1) << "x " << x << " y " << y << " shift " << shift;
            }
        }
    }
    // The front buffer holds the whole frame, unstretched.
    fill(0xFFFFFF, 0xFFFFFF);
    const auto front = readFront();
    EXPECT_EQ(front[0] & 0xFFFFFF, left);
    EXPECT_EQ(front[63] & 0xFFFFFF, right);
    EXPECT_EQ(front[63 * kSize] & 0xFFFFFF, shown(ramp, 0x0000FF));
}

// The front buffer is the presented frame through the ramp in force when it was presented,
// whatever the back buffer and the ramp hold when it is read.
TEST_F(GlPresentTest, TheFrontBufferKeepsThePresentedFrameAndItsRamp)
{
    const GammaRamp ramp = inverseRamp();
    device->setGammaRamp(0, 0, ramp);
    fill(0x4080C0, 0x10E020);
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    device->setGammaRamp(0, 0, identityRamp());
    fill(0x000000, 0xFFFFFF);
    for (int read = 0; read < 2; ++read) {
        const auto front = readFront();
        EXPECT_EQ(front[0] & 0xFFFFFF, shown(ramp, 0x4080C0)) << std::hex << front[0];
        EXPECT_EQ(front[63 * kSize + 63] & 0xFFFFFF, shown(ramp, 0x10E020)) << std::hex << front[63 * kSize + 63];
    }
    EXPECT_EQ(pixel(readBackBuffer(), 0, 0) & 0xFFFFFF, 0u) << "the back buffer keeps what was drawn since";
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    const auto front = readFront();
    EXPECT_EQ(front[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(front[63 * kSize + 63] & 0xFFFFFF, 0xFFFFFFu);
}

// Each back buffer format's frame reaches the front buffer through the ramp; alpha only
// where the format has it.
TEST_F(GlPresentTest, TheFrontBufferOfEachBackBufferFormat)
{
    struct Case {
        Format format;
        std::uint32_t alpha;
    };
    const GammaRamp ramp = inverseRamp();
    for (const Case& c : {Case{Format::A8R8G8B8, 0x80}, Case{Format::X8R8G8B8, 0xFF}, Case{Format::R5G6B5, 0xFF}}) {
        SCOPED_TRACE(static_cast<int>(c.format));
        PresentParameters params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        params.backBufferFormat = c.format;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = Format::D24S8;
        ASSERT_EQ(device->reset(params), Result::Ok);
        device->setGammaRamp(0, 0, ramp);
        fill(0x80FF00FF, 0x8000FF00); // channels every format holds exactly
        ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
        fill(0, 0);
        const auto front = readFront();
        EXPECT_EQ(front[0], c.alpha << 24 | shown(ramp, 0xFF00FF)) << std::hex << front[0];
        EXPECT_EQ(front[63 * kSize], c.alpha << 24 | shown(ramp, 0x00FF00)) << std::hex << front[63 * kSize];
    }
}

// A reset sets the swap interval its parameters ask for, as the device's creation does.
TEST_F(GlPresentTest, ResetsApplyTheirPresentationInterval)
{
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
    for (std::uint32_t presentation : {interval::Immediate, interval::One, interval::Immediate, interval::Default}) {
        PresentParameters params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        params.windowed = true;
        params.presentationInterval = presentation;
        ASSERT_EQ(device->reset(params), Result::Ok);
        EXPECT_EQ(SDL_GL_GetSwapInterval(), presentation == interval::Immediate ? 0 : 1) << presentation;
    }
}

} // namespace
} // namespace qm::gfx::test
