/*
 * Checks how TextureRequirements turns a requested size, level count and format into ones that the
 * simulated card can create. Each table row holds a request and the wanted outcome, and
 * expectAll() passes copies of the request through check(), which rewrites them in place. Two
 * fixtures run such tables against a shader model 2 card and a fixed-function card, so the same
 * request can have different answers. Cube textures go through cube(), and a format with no
 * substitute is checked on its own.
 */
#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "platform/gfx/texture/TextureRequirements.h"
#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx::test {
namespace {

// A request and the values it must turn into. A level count of 0 asks for the full chain down to
// 1x1.
struct Request {
    const char* what;
    std::uint32_t width, height, levels, usage;
    Format format;
    std::uint32_t wantWidth, wantHeight, wantLevels;
    Format wantFormat;
};

class RequirementsTest : public RecordingFixture {
protected:
    RequirementsTest(AdapterDescription adapter, PresentParameters parameters)
        : RecordingFixture(std::move(adapter), parameters)
    {
    }

    void expectAll(std::initializer_list<Request> requests)
    {
        const FormatSupport formats{&factory, 0, DeviceType::Hal, Format::X8R8G8B8};
        for (const Request& q : requests) {
            SCOPED_TRACE(q.what);
            // check() writes its answers through these pointers, so it gets copies and the table
            // row stays as it was.
            std::uint32_t w = q.width, h = q.height, l = q.levels;
            Format f = q.format;
            // A failure here leaves expectAll() and skips the remaining rows, but the test that
            // called it goes on. The default pool is used because rows may ask for render targets,
            // which Direct3D 9 allows in no other pool.
            ASSERT_EQ(TextureRequirements::check(*device, formats, &w, &h, &l, q.usage, &f, Pool::Default), Result::Ok);
            EXPECT_EQ(w, q.wantWidth);
            EXPECT_EQ(h, q.wantHeight);
            EXPECT_EQ(l, q.wantLevels);
            EXPECT_EQ(f, q.wantFormat);
        }
    }

    Result cube(std::uint32_t& edge, std::uint32_t& levels, Format& format)
    {
        const FormatSupport formats{&factory, 0, DeviceType::Hal, Format::X8R8G8B8};
        return TextureRequirements::checkCube(*device, formats, &edge, &levels, 0, &format, Pool::Managed);
    }
};

class ShaderModel2Requirements : public RequirementsTest {
protected:
    ShaderModel2Requirements() : RequirementsTest(AdapterDescription::shaderModel2Card(), windowedParameters()) {}
};

class FixedFunctionRequirements : public RequirementsTest {
protected:
    FixedFunctionRequirements() : RequirementsTest(AdapterDescription::fixedFunctionCard(), fixedFunctionParameters()) {}
};

constexpr std::uint32_t D = texdefault::Default;
constexpr std::uint32_t RT = usage::RenderTarget;

TEST_F(ShaderModel2Requirements, AdjustsToTheCard)
{
    // Level counts follow the adjusted size, not the requested one: 300x200 becomes 512x256, and
    // halving 512 down to 1 gives 10 levels. A request for 7 levels at 4x4 is cut to 3: 4, 2, 1.
    expectAll({
        {"mipmapped texture rounds up to powers of two", 300, 200, 0, 0, Format::A8R8G8B8, 512, 256, 10, Format::A8R8G8B8},
        {"one level may keep its size", 300, 200, 1, 0, Format::A8R8G8B8, 300, 200, 1, Format::A8R8G8B8},
        {"capped at the maximum size", 4096, 4096, 1, 0, Format::DXT5, 2048, 2048, 1, Format::DXT5},
        {"defaults", D, D, D, 0, Format::Unknown, 256, 256, 9, Format::A8R8G8B8},
        {"one default side copies the other", 64, D, 1, 0, Format::L8, 64, 64, 1, Format::L8},
        {"levels above the chain", 4, 4, 7, 0, Format::A8, 4, 4, 3, Format::A8},
        {"float render target stays", 800, 600, 1, RT, Format::A16B16G16R16F, 800, 600, 1, Format::A16B16G16R16F},
        {"unsupported format substituted", 16, 16, 1, 0, Format::X1R5G5B5, 16, 16, 1, Format::R5G6B5},
        {"render target format substituted", 16, 16, 1, RT, Format::A4R4G4B4, 16, 16, 1, Format::A8R8G8B8},
    });
}

TEST_F(FixedFunctionRequirements, AdjustsToTheCard)
{
    // The size is capped before levels are counted, so 2048x512 becomes 1024x512 with 11 levels.
    // The longer side decides: 512x1 still has 10. Rounding goes up for each side by itself, so
    // 800x600 becomes 1024x1024.
    expectAll({
        {"powers of two even for one level", 300, 200, 1, 0, Format::A8R8G8B8, 512, 256, 1, Format::A8R8G8B8},
        {"capped at the maximum size", 2048, 512, 0, 0, Format::A8R8G8B8, 1024, 512, 11, Format::A8R8G8B8},
        {"luminance becomes colour", 512, 1, 0, 0, Format::L8, 512, 1, 10, Format::X8R8G8B8},
        {"alpha becomes colour with alpha", 256, 256, 1, RT, Format::A8, 256, 256, 1, Format::A8R8G8B8},
        {"float render target is changed", 800, 600, 1, RT, Format::A16B16G16R16F, 1024, 1024, 1, Format::A8R8G8B8},
    });
}

TEST_F(FixedFunctionRequirements, CubesAndUnsupportedFormats)
{
    // Edge 100 rounds up to 128, whose full chain is 8 levels. A8L8 carries alpha, so its
    // substitute must have alpha too.
    std::uint32_t edge = 100, levels = 0;
    Format format = Format::A8L8;
    ASSERT_EQ(cube(edge, levels, format), Result::Ok);
    EXPECT_EQ(edge, 128u);
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(format, Format::A8R8G8B8);

    std::uint32_t w = 16, h = 16, l = 1;
    Format f = Format::R32F;
    const FormatSupport formats{&factory, 0, DeviceType::Hal, Format::X8R8G8B8};
    // Unlike the float render target above, this format gets no substitute. The call must fail and
    // leave the format and width as they were passed in.
    EXPECT_EQ(TextureRequirements::check(*device, formats, &w, &h, &l, 0, &f, Pool::Managed), Result::NotAvailable);
    EXPECT_EQ(f, Format::R32F);
    EXPECT_EQ(w, 16u);
}

} // namespace
} // namespace qm::gfx::test
