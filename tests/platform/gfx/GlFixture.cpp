/*
 * Gives each test an OpenGL device with a 64x64 back buffer, a way to draw over the whole of it
 * and a way to read it back. SetUp makes the factory, sets its options and then creates the device
 * that drawing and reading use. drawQuad assembles two shaders, binds them with a fresh quad and
 * draws in a scene of its own. Nothing here clears the target, so a test clears it first when
 * earlier pixels or depth matter.
 */
#include "GlFixture.h"

#include <cstring>

#include "ShaderAssembler.h"
#include "platform/gfx/gl/GlFactory.h"

namespace qm::gfx::test {

void GlFixture::SetUp()
{
    factory = createDeviceFactory("opengl");
    ASSERT_TRUE(factory);
    // Both options go to the factory before createDevice, so that the device is created with them
    // in place. The cast is unchecked and relies on "opengl" yielding a GlFactory.
    static_cast<GlFactory&>(*factory).setShaderModel(shaderModel());
    static_cast<GlFactory&>(*factory).setMirrorClampAllowed(mirrorClamp());
    PresentParameters params;
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = Format::X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    const Result r = factory->createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params, device);
    // Mesa is part of the set-up: a missing context is a broken machine, not a reason to skip.
    ASSERT_EQ(r, Result::Ok) << "no OpenGL 3.3 context could be made: " << static_cast<GlFactory&>(*factory).lastError();
}

std::vector<std::uint32_t> GlFixture::assemble(const std::string& text)
{
    std::vector<std::uint32_t> tokens;
    std::string error;
    // EXPECT lets the function go on: a text that fails is reported with the assembler's message,
    // and whatever tokens there are still go to the caller.
    EXPECT_TRUE(ShaderAssembler::assemble(text, tokens, error)) << error;
    return tokens;
}

bool GlFixture::drawQuad(const std::string& vertex, const std::string& pixel, const std::vector<float>& constants, float z)
{
    static const VertexElement kPositions[] = {
        {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
        declEnd(),
    };
    // Strip order: top left, top right, bottom left, bottom right. The corners are clip-space
    // positions, so they cover the target only if the vertex shader passes them through.
    const float corners[] = {-1, 1, z, 1, 1, z, -1, -1, z, 1, -1, z};
    Ref<VertexBuffer> buffer;
    void* data = nullptr;
    if (device->createVertexBuffer(sizeof corners, usage::WriteOnly, 0, Pool::Managed, buffer) != Result::Ok
        || buffer->lock(0, 0, data, 0) != Result::Ok)
        return false;
    std::memcpy(data, corners, sizeof corners);
    buffer->unlock();
    Ref<VertexDeclaration> declaration;
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    if (device->createVertexDeclaration(kPositions, declaration) != Result::Ok
        || device->createVertexShader(assemble(vertex), vs) != Result::Ok
        || device->createPixelShader(assemble(pixel), ps) != Result::Ok)
        return false;
    device->setVertexDeclaration(declaration.get());
    // The stride of 12 bytes is the three floats of one corner.
    device->setStreamSource(0, buffer.get(), 0, 12);
    device->setVertexShader(vs.get());
    device->setPixelShader(ps.get());
    // A register takes four floats and the division drops a remainder: 16 floats set c0..c3, and
    // so would 18.
    const auto count = static_cast<std::uint32_t>(constants.size() / 4);
    device->setVertexShaderConstantF(0, constants.data(), count);
    device->setPixelShaderConstantF(0, constants.data(), count);
    device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
    // A failed beginScene skips the draw, but endScene runs either way, so a refused draw does not
    // leave the scene open.
    const bool drawn = device->beginScene() == Result::Ok
        && device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2) == Result::Ok;
    return device->endScene() == Result::Ok && drawn;
}

std::vector<std::uint32_t> GlFixture::readBackBuffer()
{
    Surface* back = nullptr;
    Ref<Surface> copy;
    std::vector<std::uint32_t> pixels(kSize * kSize);
    EXPECT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, Pool::SystemMem, copy), Result::Ok);
    EXPECT_EQ(device->getRenderTargetData(back, copy.get()), Result::Ok);
    LockedRect locked;
    EXPECT_EQ(copy->lockRect(locked, nullptr, lock::ReadOnly), Result::Ok);
    // Rows are copied one at a time because the surface's pitch may exceed the 256 bytes of a
    // packed row.
    for (std::uint32_t y = 0; y < kSize; ++y)
        std::memcpy(&pixels[y * kSize], static_cast<const std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch),
                    kSize * 4);
    copy->unlockRect();
    return pixels;
}

} // namespace qm::gfx::test
