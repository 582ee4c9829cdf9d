#pragma once

#include "MaterialFixture.h"
#include "platform/gfx/Device.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm::test {

// Materials, textures and the full shader package on an OpenGL device (llvmpipe when
// headless) of 32 x 32 pixels, for the scene's painters. Without a context the tests fail.
class PainterGlFixture : public MaterialFixture {
protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override;
    void TearDown() override;

    // Seeing along +z from the origin, 90 degrees wide, up to 2000 units.
    static gfx::Matrix perspective();
    // Clears to black, runs the draw (which must succeed) and reads the frame back as
    // 0xRRGGBB words, row by row.
    std::vector<uint32_t> render(const std::function<bool()>& draw);
    uint32_t centre(const std::vector<uint32_t>& frame) const { return frame[kSize / 2 * kSize + kSize / 2]; }
    static void expectColour(uint32_t pixel, int r, int g, int b);

    std::unique_ptr<gfx::DeviceFactory> glFactory;
    std::unique_ptr<gfx::Device> gl;
};

} // namespace qm::test
