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

    std::vector<std::uint32_t> assemble(const std::string& text);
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
