#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"

namespace qm::gfx::test {

// An OpenGL device drawing into a hidden 64x64 window; tests fail when no context can be made.
class GlFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSize = 64;

    void SetUp() override;
    // The shader model the device's caps report (GlFactory::setShaderModel).
    virtual std::uint32_t shaderModel() const { return 2; }
    // Whether the device may use the context's mirror-clamp (GlFactory::setMirrorClampAllowed).
    virtual bool mirrorClamp() const { return true; }

    std::vector<std::uint32_t> assemble(const std::string& text);
    // Draws a quad over the whole target at depth `z` with the two shaders, `constants` going
    // to c0.. of both stages; false when a shader is refused or the draw fails.
    bool drawQuad(const std::string& vertex, const std::string& pixel, const std::vector<float>& constants, float z = 0.5f);
    // The back buffer's pixels as 0xAARRGGBB, top row first.
    std::vector<std::uint32_t> readBackBuffer();
    std::uint32_t pixel(const std::vector<std::uint32_t>& pixels, std::uint32_t x, std::uint32_t y) const
    {
        return pixels[y * kSize + x];
    }

    std::unique_ptr<DeviceFactory> factory;
    std::unique_ptr<Device> device;
};

} // namespace qm::gfx::test
