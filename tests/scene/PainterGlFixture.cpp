/*
 * Gives painter tests a real OpenGL device and turns what they draw into pixels they can compare.
 * SetUp creates the device and hands it to the inherited registry and cache, render() wraps one
 * draw between a clear and a readback, and expectColour() judges a single pixel of the returned
 * frame.
 */
#include "PainterGlFixture.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/gl/GlFactory.h"

#include <cstring>

namespace qm::test {

void PainterGlFixture::SetUp()
{
    glFactory = gfx::createDeviceFactory("opengl");
    ASSERT_TRUE(glFactory);
    gfx::PresentParameters params;
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = gfx::Format::D24S8;
    const gfx::Result r = glFactory->createDevice(0, gfx::DeviceType::Hal, nullptr,
                                                  gfx::createflag::HardwareVertexProcessing, params, gl);
    ASSERT_EQ(r, gfx::Result::Ok) << "no OpenGL context: " << static_cast<gfx::GlFactory&>(*glFactory).lastError();
    registry.environment().device = gl.get();
    registry.environment().formats = nullptr;
    cache.setDevice(gl.get());
    cache.init(false);
    cache.applyDefaults(false);
}

void PainterGlFixture::TearDown()
{
    // The device is a member of this class and so is destroyed before the inherited members; what
    // they hold on it has to be let go here, while it still exists.
    set.release();
    declarations.release();
    registry.destroyAll();
    cache.invalidate();
}

gfx::Matrix PainterGlFixture::perspective()
{
    // Laid out for row vectors: depth becomes (z - 1) * 2000 / 1999 and w becomes z. After the
    // divide, z = 1 gives 0 and z = 2000 gives 1.
    gfx::Matrix m;
    const float n = 1.0f, f = 2000.0f;
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

std::vector<uint32_t> PainterGlFixture::render(const std::function<bool()>& draw)
{
    EXPECT_EQ(gl->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), gfx::Result::Ok);
    EXPECT_EQ(gl->beginScene(), gfx::Result::Ok);
    EXPECT_TRUE(draw());
    gl->endScene();
    gfx::Surface* back = nullptr;
    gfx::Ref<gfx::Surface> copy;
    EXPECT_EQ(gl->getBackBuffer(0, 0, back), gfx::Result::Ok);
    EXPECT_EQ(gl->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
              gfx::Result::Ok);
    EXPECT_EQ(gl->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
    gfx::LockedRect locked;
    std::vector<uint32_t> frame(kSize * kSize);
    // If the lock fails, the caller gets the frame as allocated, with zeros that read as black.
    if (copy->lockRect(locked, nullptr, gfx::lock::ReadOnly) != gfx::Result::Ok)
        return frame;
    for (uint32_t y = 0; y < kSize; ++y) {
        // Copied row by row because the surface's pitch may be larger than the 32 * 4 = 128 bytes
        // of a row.
        std::memcpy(&frame[y * kSize], static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch), kSize * 4);
        // The top byte of X8R8G8B8 has no defined content, so it is masked off before pixels are
        // compared.
        for (uint32_t x = 0; x < kSize; ++x)
            frame[y * kSize + x] &= 0xFFFFFF;
    }
    copy->unlockRect();
    return frame;
}

void PainterGlFixture::expectColour(uint32_t pixel, int r, int g, int b)
{
    // The tolerance leaves room for rounding: an expected 128 accepts 125 to 131.
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), r, 3) << std::hex << pixel;
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), g, 3) << std::hex << pixel;
    EXPECT_NEAR(int(pixel & 0xFF), b, 3) << std::hex << pixel;
}

} // namespace qm::test
