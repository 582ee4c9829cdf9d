/*
 * Draws small scenes through the device interface, reads pixels back and compares them with
 * colours worked out by hand. The GL tests share helpers that fill a buffer, bind it and draw,
 * with members keeping the buffers and the declaration alive until the draw is done. Tests of
 * refusal check the returned Result instead, often by pairing the largest accepted argument with
 * the first one past it. Pixel checks usually mask off the top byte, so only red, green and blue
 * count. The last test needs no device and feeds compressed blocks straight to the software
 * decoder.
 */
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>

#include "GlFixture.h"
#include "TextureTestFiles.h"
#include "platform/gfx/texture/DxtDecoder.h"
#include "platform/gfx/texture/TextureLoader.h"

namespace qm::gfx::test {
namespace {

// The layout has to agree with kElements: 12 bytes of position, then the colour at offset 12, 16
// bytes in all. sizeof of this type is also the stream stride.
struct Vertex {
    float x, y, z;
    std::uint32_t color;
};

// Same start as Vertex, with the texture coordinates at offset 16, for a stride of 24 bytes.
// kTexturedElements repeats these offsets by hand, so a new or moved field has to be changed in
// both places.
struct TexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// The first two numbers of a row are the stream and the byte offset, and the last is the usage
// index. declEnd() closes the list.
const VertexElement kElements[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    declEnd(),
};

const VertexElement kTexturedElements[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    {0, 16, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 0},
    declEnd(),
};

// One DXT1 block of a single 5:6:5 colour: both end points the colour, every index 0.
std::array<std::uint8_t, 8> solidBlock(std::uint16_t color)
{
    // The low byte goes first, as the format stores its end points: 0xF800 becomes 00 F8. The
    // second end point repeats the same two bytes. Equal end points select the three-colour mode,
    // where index 3 would be transparent black, so the zero index bytes matter.
    const auto lo = static_cast<std::uint8_t>(color & 0xFF);
    const auto hi = static_cast<std::uint8_t>(color >> 8);
    return {lo, hi, 0, 0, 0, 0, 0, 0};
}

class GlDeviceTest : public GlFixture {
protected:
    // V must be named at the call, because a span parameter cannot be deduced from an array. An
    // ASSERT that fails in here leaves only this helper: the calling test is marked failed but
    // runs on to its next statement.
    template <typename V>
    void bindVertices(std::span<const V> vertices, std::span<const VertexElement> elements)
    {
        ASSERT_EQ(device->createVertexBuffer(static_cast<std::uint32_t>(vertices.size_bytes()), usage::WriteOnly, 0,
                                             Pool::Managed, buffer),
                  Result::Ok);
        // The data must be written between lock and unlock, and the unlock has to come before the
        // draw that reads it.
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, data, 0), Result::Ok);
        std::memcpy(data, vertices.data(), vertices.size_bytes());
        ASSERT_EQ(buffer->unlock(), Result::Ok);
        ASSERT_EQ(device->createVertexDeclaration(elements, declaration), Result::Ok);
        device->setVertexDeclaration(declaration.get());
        // Stride comes from V while the offsets come from the element list, so the two arguments
        // of one call have to describe the same structure.
        device->setStreamSource(0, buffer.get(), 0, sizeof(V));
        // With culling off, the winding of the test triangles does not matter.
        device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
        device->setRenderState(RenderState::Lighting, 0); // unlit vertex colours
    }

    // Takes 32-bit values for either format and packs them to the width the format needs. Any
    // format other than Index32 is treated as two bytes wide.
    void bindIndices(std::span<const std::uint32_t> values, Format format)
    {
        const std::uint32_t size = format == Format::Index32 ? 4 : 2;
        ASSERT_EQ(device->createIndexBuffer(static_cast<std::uint32_t>(values.size()) * size, usage::WriteOnly, format,
                                            Pool::Managed, indices),
                  Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(indices->lock(0, 0, data, 0), Result::Ok);
        // Copies the first `size` bytes of each value, which on a little-endian machine are its
        // low ones: 4 becomes 04 00 for Index16. A value above 65535 would lose its upper half
        // there.
        for (std::size_t i = 0; i < values.size(); ++i)
            std::memcpy(static_cast<std::uint8_t*>(data) + i * size, &values[i], size); // little-endian
        ASSERT_EQ(indices->unlock(), Result::Ok);
        device->setIndices(indices.get());
    }

    // One triangle over the top-left half of the target, in clip space.
    void drawTriangle(std::uint32_t color)
    {
        // The corners are top left, top right and bottom left, so on a 64-pixel target a pixel is
        // covered when its column and row centres add up to less than 64. Pixel (61, 1) gives 61.5
        // + 1.5 = 63 and is inside, while (61, 61) is far outside. Depth 0.5 passes against a
        // buffer cleared to 1.
        const Vertex vertices[] = {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {-1, -1, 0.5f, color}};
        bindVertices<Vertex>(vertices, kElements);
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 1), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
    }

    // Held as members because the draw comes after the bind helpers have returned. Another bind
    // call in the same test puts new objects in their place.
    Ref<VertexBuffer> buffer;
    Ref<IndexBuffer> indices;
    Ref<VertexDeclaration> declaration;
};

TEST_F(GlDeviceTest, ClearFillsTheViewportOrTheGivenRectangles)
{
    // An empty list of rectangles clears the whole viewport, which gives the second clear a known
    // background to leave untouched.
    ASSERT_EQ(device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF204060, 1.0f, 0), Result::Ok);
    // Right and bottom are exclusive: the rectangle covers columns 0 to 7 and rows 0 to 3. Pixel
    // (7, 3) is therefore the last red one, and (8, 3) and (7, 4) are its nearest neighbours
    // outside.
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
    // The vertex shader scales the vertex colour by its c0 and the pixel shader adds its own c1.
    // The two stages have separate constant registers, which is why each is set through its own
    // call below.
    auto vs = assemble("vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmul oD0, v1, c0\n");
    auto ps = assemble("ps_2_0\ndcl v0\nadd oC0, v0, c1\n");
    Ref<VertexShader> vertexShader;
    Ref<PixelShader> pixelShader;
    ASSERT_EQ(device->createVertexShader(vs, vertexShader), Result::Ok);
    ASSERT_EQ(device->createPixelShader(ps, pixelShader), Result::Ok);
    device->setVertexShader(vertexShader.get());
    device->setPixelShader(pixelShader.get());
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    device->setVertexShaderConstantF(0, half, 1);
    device->setPixelShaderConstantF(1, blue, 1);
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    // Yellow (1, 1, 0) times (0.5, 1, 1) is (0.5, 1, 0), and adding blue gives (0.5, 1, 1). Half
    // of 255 rounds to 0x80, hence 0x80FFFF.
    drawTriangle(0xFFFFFF00);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 2, 2) & 0xFFFFFF, 0x80FFFFu) << std::hex << pixel(pixels, 2, 2);
    EXPECT_EQ(pixel(pixels, 61, 61) & 0xFFFFFF, 0u);
    // This pixel settles the row order. Were the image upside down, row 1 would show what belongs
    // in row 62, where column 61 lies outside the triangle and stays black.
    EXPECT_EQ(pixel(pixels, 61, 1) & 0xFFFFFF, 0x80FFFFu);
    EXPECT_EQ(pixel(pixels, 1, 61) & 0xFFFFFF, 0x80FFFFu);
}

TEST_F(GlDeviceTest, TranslatedShadersFollowTheModelRules)
{
    // One pair of shader sources, two constants and the colour expected at pixel (2, 2). The loop
    // loads c0 and c1 into both stages, so a case can use them in whichever shader it likes.
    struct Case {
        const char* vertex;
        const char* pixel;
        float c0[4];
        float c1[4];
        std::uint32_t expected;
    };
    // In the expp case w is 2.5, so r0 is (4, 0.5, 5.66, 1). Multiplied by (0.25, 1, 0, 1) that
    // gives (1, 0.5, 0, 1), or 0xFF8000. In the rep case 0.51 * 255 is about 130, which is 0x82.
    // In the texkill case only w is negative, so a test of x, y and z alone would let the white of
    // c1 through.
    const Case cases[] = {
        // oD0 reaches the pixel stage saturated: 2.0 - 0.5 gives 0.5, not 1.
        {"vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\n", "ps_2_0\ndcl v0\nadd oC0, v0, c1\n",
         {2, 0, 0, 1}, {-0.5f, 0, 0, 0}, 0x800000},
        // Model 1 expp: (2^floor(w), fraction, 2^w, 1), scaled into colours.
        {"vs_1_1\ndcl_position v0\nmov oPos, v0\nexpp r0, c0.w\nmul oD0, r0, c1\n", "ps_2_0\ndcl v0\nmov oC0, v0\n",
         {0, 0, 0, 2.5f}, {0.25f, 1, 0, 1}, 0xFF8000},
        // A relative constant read inside the file, and one past it, which reads zero.
        {"vs_2_0\ndcl_position v0\nmov oPos, v0\nmova a0.x, c0.x\nmov oD0, c1[a0.x]\n", "ps_2_0\ndcl v0\nmov oC0, v0\n",
         {0, 0, 0, 0}, {1, 0.5f, 0, 1}, 0xFF8000},
        {"vs_2_0\ndcl_position v0\nmov oPos, v0\nmova a0.x, c0.x\nmov oD0, c1[a0.x]\n", "ps_2_0\ndcl v0\nmov oC0, v0\n",
         {100000, 0, 0, 0}, {1, 0.5f, 0, 1}, 0x000000},
        // A rep count runs at most 255 times: 255 * 0.002 is 0.51, not a saturated 2.
        {"vs_2_0\ndcl_position v0\nmov oPos, v0\ndefi i0, 1000, 0, 0, 0\nmov r0, c0\nrep i0\nadd r0, r0, c1\nendrep\n"
         "mov oD0, r0\n",
         "ps_2_0\ndcl v0\nmov oC0, v0\n", {0, 0, 0, 1}, {0.002f, 0, 0, 0}, 0x820000},
        // texkill from model 2 tests w too.
        {"vs_2_0\ndcl_position v0\nmov oPos, v0\n", "ps_2_0\nmov r0, c0\ntexkill r0\nmov oC0, c1\n",
         {1, 1, 1, -1}, {1, 1, 1, 1}, 0x000000},
    };
    for (const Case& c : cases) {
        Ref<VertexShader> vs;
        Ref<PixelShader> ps;
        ASSERT_EQ(device->createVertexShader(assemble(c.vertex), vs), Result::Ok) << c.vertex;
        ASSERT_EQ(device->createPixelShader(assemble(c.pixel), ps), Result::Ok) << c.pixel;
        device->setVertexShader(vs.get());
        device->setPixelShader(ps.get());
        device->setVertexShaderConstantF(0, c.c0, 1);
        device->setVertexShaderConstantF(1, c.c1, 1);
        device->setPixelShaderConstantF(0, c.c0, 1);
        device->setPixelShaderConstantF(1, c.c1, 1);
        // Black has to be restored for each case. The texkill case expects to see the clear
        // colour, and the picture of the case before would otherwise show there.
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        drawTriangle(0xFFFFFFFF);
        const std::uint32_t got = pixel(readBackBuffer(), 2, 2) & 0xFFFFFF;
        // Red may be off by one, since the rep case adds up 255 rounded steps. Green and blue have
        // to match exactly.
        EXPECT_LE(std::abs(static_cast<int>(got >> 16) - static_cast<int>(c.expected >> 16)), 1) << c.vertex << std::hex << got;
        EXPECT_EQ(got & 0xFFFF, c.expected & 0xFFFF) << c.vertex << c.pixel << std::hex << got;
    }
}

TEST_F(GlDeviceTest, PresentedFramesPassTheGammaRamp)
{
    GammaRamp inverse;
    // Multiplying by 257 spreads 8 bits over the 16-bit range: 0 stays 0 and 255 becomes 65535.
    // Red runs backwards, green is unchanged and blue is constant, so a mix-up of channels would
    // show.
    for (int i = 0; i < 256; ++i) {
        inverse.red[i] = static_cast<std::uint16_t>((255 - i) * 257);
        inverse.green[i] = static_cast<std::uint16_t>(i * 257);
        inverse.blue[i] = static_cast<std::uint16_t>(128 * 257);
    }
    device->setGammaRamp(0, 0, inverse);
    ASSERT_EQ(device->clear({}, clearflag::Target, 0xFF4080C0, 1.0f, 0), Result::Ok);
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    Ref<Surface> front;
    // The front buffer is copied into a system memory surface, which can then be locked and read.
    ASSERT_EQ(device->createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, Pool::SystemMem, front), Result::Ok);
    ASSERT_EQ(device->getFrontBufferData(0, front.get()), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(front->lockRect(locked, nullptr, lock::ReadOnly), Result::Ok);
    std::uint32_t shown = 0;
    // Row 5, column 5, with four bytes to a pixel. Rows are stepped by the returned pitch, which
    // need not equal the width times four.
    std::memcpy(&shown, static_cast<const std::uint8_t*>(locked.bits) + 5 * locked.pitch + 5 * 4, 4);
    front->unlockRect();
    // Red 0x40 is 64 and maps to 255 - 64 = 191, or 0xBF. Green 0x80 maps to itself, and blue
    // becomes 0x80 whatever it was.
    EXPECT_EQ(shown & 0xFFFFFF, 0xBF8080u) << std::hex << shown;
    // The ramp acts on what is shown, not on the stored picture, so the back buffer still holds
    // the clear colour after the present.
    EXPECT_EQ(pixel(readBackBuffer(), 5, 5) & 0xFFFFFF, 0x4080C0u) << "the back buffer keeps its values";
}

TEST_F(GlDeviceTest, FixedFunctionDrawsVertexColours)
{
    // No shader is set in this test, so the colour has to come through the fixed pipeline.
    // bindVertices turns lighting off, which lets the vertex colour through unchanged.
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    drawTriangle(0xFF00FF00);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(pixels, 61, 61) & 0xFFFFFF, 0u);
}

TEST_F(GlDeviceTest, IndexedDrawsReadVerticesFromTheBaseVertexOn)
{
    // Two red vertices that only a wrong base vertex would reach, then a green quad over the left half.
    const std::uint32_t red = 0xFFFF0000;
    const std::uint32_t green = 0xFF00FF00;
    const Vertex vertices[] = {{-1, 1, 0.5f, red},   {1, -1, 0.5f, red},   {-1, 1, 0.5f, green},
                               {0, 1, 0.5f, green},  {-1, -1, 0.5f, green}, {0, -1, 0.5f, green}};
    // With a base vertex of 2 these name vertices 2, 3, 4 and 4, 3, 5, which are the four green
    // corners. The quad ends at x = 0, the middle of the target, so columns 30 and 34 lie on
    // either side of its edge.
    const std::uint32_t quad[] = {0, 1, 2, 2, 1, 3};
    for (Format format : {Format::Index16, Format::Index32}) {
        SCOPED_TRACE(static_cast<std::uint32_t>(format));
        bindVertices<Vertex>(vertices, kElements);
        bindIndices(quad, format);
        // Without this clear the second format could pass on the green left behind by the first.
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), Result::Ok);
        // The arguments after the type are base vertex, lowest index, number of vertices, first
        // index and number of triangles.
        EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 2, 0, 4, 0, 2), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
        const auto pixels = readBackBuffer();
        EXPECT_EQ(pixel(pixels, 1, 1) & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(pixel(pixels, 30, 62) & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(pixel(pixels, 34, 2) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixel(pixels, 62, 62) & 0xFFFFFF, 0u);
    }
}

TEST_F(GlDeviceTest, DrawsThatReadPastTheirBuffersAreRefused)
{
    // Four vertices make 3 the last valid number. Colours are zero because only the results of the
    // calls are looked at.
    const Vertex vertices[] = {{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}, {1, -1, 0.5f, 0}};
    bindVertices<Vertex>(vertices, kElements);
    const std::uint32_t farIndex[] = {0, 1, 4};
    bindIndices(farIndex, Format::Index16);
    ASSERT_EQ(device->beginScene(), Result::Ok);
    // A list triangle from vertex 1 reads 1, 2 and 3 and just fits. From vertex 2 it would need
    // vertex 4.
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 1, 1), Result::Ok);
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 2, 1), Result::InvalidCall);
    // The start plus three vertices wraps round to 2 in 32 bits, so an end computed that way would
    // look as if it fitted.
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0xFFFFFFFF, 1), Result::InvalidCall);
    // Index 4 names a fifth vertex here. With a base of -1 in the next call it would land on
    // vertex 3, but index 0 then falls on -1, so the low end has to be checked as well.
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 1), Result::InvalidCall);
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 4, 0, 1), Result::InvalidCall);
    const std::uint32_t inside[] = {1, 2, 3};
    bindIndices(inside, Format::Index16);
    // A negative base is allowed when the sums stay inside: 1, 2, 3 become 0, 1, 2. A base of 1
    // makes them 2, 3, 4 and runs over the end.
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 4, 0, 1), Result::Ok);
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 1), Result::InvalidCall);
    // The vertices would fit here. It is the index buffer that is too short: three indices from
    // position 1 need a fourth entry.
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 1, 1), Result::InvalidCall);
    ASSERT_EQ(device->endScene(), Result::Ok);
}

TEST_F(GlDeviceTest, TexturesRefuseMoreLevelsThanTheirChainOrSizesPastTheCaps)
{
    Ref<Texture> texture;
    // The chain is 8x2, 4x1, 2x1, 1x1: each side halves but stops at 1, so the longer side decides
    // the count of four. The level count is read before the same reference is passed to the calls
    // that fail.
    EXPECT_EQ(device->createTexture(8, 2, 4, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::Ok);
    EXPECT_EQ(texture->levelCount(), 4u);
    EXPECT_EQ(device->createTexture(8, 2, 5, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::InvalidCall);
    EXPECT_EQ(device->createTexture(8, 8, 40, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::InvalidCall);
    // One level is always within the chain, so it is the width that gets this call refused.
    EXPECT_EQ(device->createTexture(8192, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::InvalidCall);
    Ref<CubeTexture> cube;
    // An edge of 4 gives the levels 4, 2 and 1. Three is thus the most a cube of this size can
    // have.
    EXPECT_EQ(device->createCubeTexture(4, 4, 0, Format::A8R8G8B8, Pool::Managed, cube), Result::InvalidCall);
    EXPECT_EQ(device->createCubeTexture(4, 3, 0, Format::A8R8G8B8, Pool::Managed, cube), Result::Ok);
}

TEST_F(GlDeviceTest, DxtTexturesUploadAndSampleTopRowFirst)
{
    // 8x8 texels: blocks red, green (top), blue, white (bottom).
    Ref<Texture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, Format::DXT1, Pool::Managed, texture), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked, nullptr, 0), Result::Ok);
    // For a compressed format the pitch spans a row of blocks, not of texels: two blocks of 8
    // bytes make 16. This is why the copy below steps by the block row `by` and by 8 bytes for
    // each block.
    ASSERT_GE(locked.pitch, 16);
    auto* rows = static_cast<std::uint8_t*>(locked.bits);
    // In 5:6:5 the top five bits are red, the middle six green and the low five blue, so these are
    // full red, green, blue and white.
    const std::uint16_t colors[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
            std::memcpy(rows + by * locked.pitch + bx * 8, solidBlock(colors[by][bx]).data(), 8);
    ASSERT_EQ(texture->unlockRect(0), Result::Ok);

    const std::uint32_t white = 0xFFFFFFFF;
    // White vertices leave a texel unchanged when the two are multiplied. The coordinates put v =
    // 0 at the top edge, so the first block row in memory should come out at the top.
    const TexturedVertex vertices[] = {
        {-1, 1, 0.5f, white, 0, 0}, {1, 1, 0.5f, white, 1, 0}, {-1, -1, 0.5f, white, 0, 1}, {1, -1, 0.5f, white, 1, 1}};
    bindVertices<TexturedVertex>(vertices, kTexturedElements);
    device->setTexture(0, texture.get());
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->beginScene(), Result::Ok);
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
    ASSERT_EQ(device->endScene(), Result::Ok);
    const auto pixels = readBackBuffer();
    // Each texel covers 8x8 pixels of a 64-pixel target. The four sample points lie well inside
    // their own block, so even a linear filter would mix only texels of one colour.
    EXPECT_EQ(pixel(pixels, 8, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(pixels, 56, 8) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(pixels, 8, 56) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(pixels, 56, 56) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GlDeviceTest, LoadedTgaAndCompressedTexturesDraw)
{
    const FormatSupport formats{factory.get(), 0, DeviceType::Hal, Format::X8R8G8B8};
    // The first case allows no difference at all, the DXT1 case up to 4 in a channel. The pools
    // differ as well, so the loader has to fill both Default and Managed textures.
    struct Case {
        Format format;
        Pool pool;
        int tolerance;
    };
    // Quadrants red, green (top), blue, white (bottom); DXT1 is exact on flat 4x4 blocks.
    std::vector<std::uint32_t> quadrants;
    // Filled row by row from the top, with x running fastest, so entry y * 8 + x is the texel at
    // (x, y).
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            quadrants.push_back(y < 4 ? (x < 4 ? 0xFFFF0000 : 0xFF00FF00) : (x < 4 ? 0xFF0000FF : 0xFFFFFFFF));
    const auto tga = tgaFile(8, 8, 24, quadrants, false, true);
    for (const Case& c : {Case{Format::X8R8G8B8, Pool::Default, 0}, Case{Format::DXT1, Pool::Managed, 4}}) {
        SCOPED_TRACE(formatName(c.format));
        TextureLoadOptions o;
        // One level and a point filter keep resampling out of the result. What is left to test is
        // the reading of the file and the change of format.
        o.mipLevels = 1;
        o.format = c.format;
        o.pool = c.pool;
        o.filter = texfilter::Point;
        Ref<Texture> texture;
        ASSERT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats, tga, o, nullptr, texture), Result::Ok);
        const std::uint32_t white = 0xFFFFFFFF;
        const TexturedVertex vertices[] = {
            {-1, 1, 0.5f, white, 0, 0}, {1, 1, 0.5f, white, 1, 0}, {-1, -1, 0.5f, white, 0, 1}, {1, -1, 0.5f, white, 1, 1}};
        bindVertices<TexturedVertex>(vertices, kTexturedElements);
        device->setTexture(0, texture.get());
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
        const auto pixels = readBackBuffer();
        // Entry q belongs to the sample point at[q], in the order top left, top right, bottom
        // left, bottom right. Both tables have to be changed together.
        const std::uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        const std::uint32_t at[4][2] = {{8, 8}, {56, 8}, {8, 56}, {56, 56}};
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t got = pixel(pixels, at[q][0], at[q][1]);
            // Goes through blue, green and red in turn. The shift binds tighter than the mask, so
            // each step compares a single 8-bit channel.
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_LE(std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(expected[q] >> shift & 0xFF)),
                          c.tolerance)
                    << q << std::hex << " " << got;
        }
    }
}

TEST_F(GlDeviceTest, ResetWaitsForDefaultPoolObjectsAndStretchNeedsATarget)
{
    Ref<VertexBuffer> held;
    ASSERT_EQ(device->createVertexBuffer(64, usage::WriteOnly, 0, Pool::Default, held), Result::Ok);
    PresentParameters params;
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = Format::X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    // The same parameters are refused and then accepted. Only the release of the Default pool
    // buffer in between can account for the difference.
    EXPECT_EQ(device->reset(params), Result::InvalidCall);
    held.reset();
    EXPECT_EQ(device->reset(params), Result::Ok);

    // Fetched after the reset, so no pointer from before it is used. It is a plain pointer that
    // this test does not release.
    Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    Ref<Surface> plain;
    ASSERT_EQ(device->createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, Pool::Default, plain), Result::Ok);
    // The plain surface has the same size, format and pool choice that a copy would need, yet is
    // refused as a destination. The render target created next matches it in size and format and
    // is accepted.
    EXPECT_EQ(device->stretchRect(back, nullptr, plain.get(), nullptr, TextureFilter::None), Result::InvalidCall);
    Ref<Surface> target;
    ASSERT_EQ(device->createRenderTarget(kSize, kSize, Format::X8R8G8B8, MultisampleType::None, 0, false, target), Result::Ok);
    EXPECT_EQ(device->stretchRect(back, nullptr, target.get(), nullptr, TextureFilter::None), Result::Ok);
}

TEST_F(GlDeviceTest, ViewportsAndReadBacksMustFitTheirTargets)
{
    // 32 + 32 reaches the right edge of the 64-pixel target exactly, and a start of 33 passes it
    // by one.
    EXPECT_EQ(device->setViewport({32, 0, 32, 64, 0.0f, 1.0f}), Result::Ok);
    EXPECT_EQ(device->setViewport({33, 0, 32, 64, 0.0f, 1.0f}), Result::InvalidCall);
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so comparing the plain sum with the height would
    // accept this viewport. The call after it fits in size but has its depth range the wrong way
    // round.
    EXPECT_EQ(device->setViewport({0, 0xFFFFFFF0u, 8, 0x20, 0.0f, 1.0f}), Result::InvalidCall);
    EXPECT_EQ(device->setViewport({0, 0, 8, 8, 1.0f, 0.0f}), Result::InvalidCall);
    Viewport v;
    device->getViewport(v);
    // The refused calls must leave the last accepted viewport in force, and only that one starts
    // at 32.
    EXPECT_EQ(v.x, 32u);

    Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    Ref<Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, Pool::SystemMem, copy), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(copy->lockRect(locked, nullptr, 0), Result::Ok);
    // A surface that is still locked cannot receive the copy. After the unlock the same call goes
    // through.
    EXPECT_EQ(device->getRenderTargetData(back, copy.get()), Result::InvalidCall);
    ASSERT_EQ(copy->unlockRect(), Result::Ok);
    EXPECT_EQ(device->getRenderTargetData(back, copy.get()), Result::Ok);
}

// The bias is in depth units: on a 16-bit buffer 4/65535 moves a triangle four steps, so a
// triangle 20 steps behind stays hidden and one 2 steps behind comes in front.
TEST_F(GlDeviceTest, DepthBiasCountsInStepsOfTheBoundDepthBuffer)
{
    Ref<Surface> depth;
    ASSERT_EQ(device->createDepthStencilSurface(kSize, kSize, Format::D16, MultisampleType::None, 0, false, depth),
              Result::Ok);
    ASSERT_EQ(device->setDepthStencilSurface(depth.get()), Result::Ok);
    device->setRenderState(RenderState::ZFunc, static_cast<std::uint32_t>(Cmp::Less));
    // Sets the bias on every draw, so the -4 steps of one pass do not leak into the red triangle
    // of the next. The render state takes a 32-bit integer, hence the float is passed as its bit
    // pattern.
    auto draw = [&](float z, std::uint32_t color, float bias) {
        const Vertex vertices[] = {{-1, 1, z, color}, {1, 1, z, color}, {-1, -1, z, color}};
        bindVertices<Vertex>(vertices, kElements);
        device->setRenderState(RenderState::DepthBias, std::bit_cast<std::uint32_t>(bias));
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 1), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
    };
    const float step = 1.0f / 65535.0f;
    for (const auto& [behind, expected] : {std::pair{20.0f, 0xFF0000u}, std::pair{2.0f, 0x00FF00u}}) {
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        draw(0.5f, 0xFFFF0000, 0.0f);
        // At 20 steps behind, the bias leaves 16 and the Less test fails, so red stays. At 2 steps
        // behind, it ends up 2 in front and green wins.
        draw(0.5f + behind * step, 0xFF00FF00, -4.0f * step);
        EXPECT_EQ(pixel(readBackBuffer(), 4, 4) & 0xFFFFFF, expected) << behind << " steps behind";
    }
}

// The decoder stands in for drivers without S3TC.
TEST(DxtDecoderTest, ExpandsDxt1BlocksToBgraPixels)
{
    // Block 1: four-colour mode, rows use indices 0, 1, 2, 3. Block 2: three-colour mode
    // (c0 <= c1), index 3 transparent black.
    const std::uint8_t blocks[] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF,
                                   0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    // Six texels need two blocks across, and only the first two columns of the second appear in
    // the output. The result is packed at 6 pixels to a row with no padding.
    const auto pixels = DxtDecoder::decode(Format::DXT1, blocks, 6, 4);
    ASSERT_EQ(pixels.size(), 6u * 4 * 4);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[static_cast<std::size_t>(y * 6 + x) * 4];
        // Bytes are stored blue, green, red, alpha. Joining them by shifts gives 0xAARRGGBB on any
        // byte order.
        return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(3, 1), 0xFF0000FFu);
    // Index 2 is two thirds red and one third blue: 170 and 85, or AA and 55. Index 3 has the
    // shares reversed.
    EXPECT_EQ(at(1, 2), 0xFFAA0055u);
    EXPECT_EQ(at(2, 3), 0xFF5500AAu);
    EXPECT_EQ(at(4, 0), 0u);
    EXPECT_EQ(at(5, 3), 0u);
    // A 6x4 picture needs 16 bytes and gets 8 here. Both short input and a format that is not
    // compressed are answered with an empty result.
    EXPECT_TRUE(DxtDecoder::decode(Format::DXT1, std::span(blocks, 8), 6, 4).empty());
    EXPECT_TRUE(DxtDecoder::decode(Format::A8R8G8B8, blocks, 4, 4).empty());
}

} // namespace
} // namespace qm::gfx::test
