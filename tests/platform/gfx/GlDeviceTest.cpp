#include <cstring>

#include "GlFixture.h"

namespace qm::gfx::test {
namespace {

struct Vertex {
    float x, y, z;
    std::uint32_t color;
};

const VertexElement kElements[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    declEnd(),
};

class GlDeviceTest : public GlFixture {
protected:
    // One triangle over the top-left half of the target, in clip space.
    void drawTriangle(std::uint32_t color)
    {
        const Vertex vertices[] = {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {-1, -1, 0.5f, color}};
        ASSERT_EQ(device->createVertexBuffer(sizeof vertices, usage::WriteOnly, 0, Pool::Managed, buffer), Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, data, 0), Result::Ok);
        std::memcpy(data, vertices, sizeof vertices);
        ASSERT_EQ(buffer->unlock(), Result::Ok);
        ASSERT_EQ(device->createVertexDeclaration(kElements, declaration), Result::Ok);
        device->setVertexDeclaration(declaration.get());
        device->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 1), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
    }

    std::unique_ptr<VertexBuffer> buffer;
    std::unique_ptr<VertexDeclaration> declaration;
};

TEST_F(GlDeviceTest, ClearFillsTheViewportOrTheGivenRectangles)
{
    ASSERT_EQ(device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF204060, 1.0f, 0), Result::Ok);
    const Rect corner{0, 0, 8, 4};
    ASSERT_EQ(device->clear({&corner, 1}, clearflag::Target, 0xFFFF0000, 1.0f, 0), Result::Ok);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 7, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(pixels, 8, 3) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(pixel(pixels, 7, 4) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(device->present(nullptr, nullptr), Result::Ok);
}

TEST_F(GlDeviceTest, TranslatedShadersDrawATriangleTopRowFirst)
{
    auto vs = assemble("vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmul oD0, v1, c0\n");
    auto ps = assemble("ps_2_0\ndcl v0\nadd oC0, v0, c1\n");
    std::unique_ptr<VertexShader> vertexShader;
    std::unique_ptr<PixelShader> pixelShader;
    ASSERT_EQ(device->createVertexShader(vs, vertexShader), Result::Ok);
    ASSERT_EQ(device->createPixelShader(ps, pixelShader), Result::Ok);
    device->setVertexShader(vertexShader.get());
    device->setPixelShader(pixelShader.get());
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    device->setVertexShaderConstantF(0, half, 1);
    device->setPixelShaderConstantF(1, blue, 1);
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    drawTriangle(0xFFFFFF00);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 2, 2) & 0xFFFFFF, 0x80FFFFu) << std::hex << pixel(pixels, 2, 2);
    EXPECT_EQ(pixel(pixels, 61, 61) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(pixels, 61, 1) & 0xFFFFFF, 0x80FFFFu);
    EXPECT_EQ(pixel(pixels, 1, 61) & 0xFFFFFF, 0x80FFFFu);
}

TEST_F(GlDeviceTest, FixedFunctionDrawsVertexColours)
{
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    drawTriangle(0xFF00FF00);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(pixels, 61, 61) & 0xFFFFFF, 0u);
}

} // namespace
} // namespace qm::gfx::test
