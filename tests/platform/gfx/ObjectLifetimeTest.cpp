/*
 * Checks that what is bound to a device stays alive after the caller has dropped its references,
 * and goes away once it is unbound or the device is destroyed. A shared helper creates, binds and
 * releases a textured quad, and a second one draws whatever is bound. The OpenGL tests judge by
 * the pixels drawn, while the recording tests look for release lines in the recorded calls, which
 * shows when an object goes and not just that drawing still works.
 */
#include <cstring>

#include "GlFixture.h"
#include "RecordingFixture.h"

namespace qm::gfx::test {
namespace {

// The layout must agree with kTextured: position at byte 0, colour at 12, texture coordinates at
// 16. The size of the struct is also the stream's stride.
struct TexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

const VertexElement kTextured[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    {0, 16, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 0},
    declEnd(),
};

// Binds a full-target textured quad and a 4x4 texture of `color`, then lets go of every
// reference the caller held: only the device's bindings keep the objects.
void bindAndReleaseEverything(Device& device, std::uint32_t color)
{
    // This and the other Refs are locals, so their references go when the function returns, after
    // the bindings at its end are made.
    Ref<Texture> texture;
    ASSERT_EQ(device.createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked, nullptr, 0), Result::Ok);
    // All 16 texels get the same colour, so the result does not depend on filtering or on where
    // the quad is sampled.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &color, 4);
    ASSERT_EQ(texture->unlockRect(0), Result::Ok);

    // Multiplying by white leaves the texture's colour as it is, so the pixel can be compared with
    // `color` directly.
    const std::uint32_t white = 0xFFFFFFFF;
    const TexturedVertex quad[] = {
        {-1, 1, 0.5f, white, 0, 0}, {1, 1, 0.5f, white, 1, 0}, {-1, -1, 0.5f, white, 0, 1}, {1, -1, 0.5f, white, 1, 1}};
    Ref<VertexBuffer> buffer;
    ASSERT_EQ(device.createVertexBuffer(sizeof quad, usage::WriteOnly, 0, Pool::Managed, buffer), Result::Ok);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, 0, data, 0), Result::Ok);
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(buffer->unlock(), Result::Ok);
    Ref<IndexBuffer> indices;
    // Four 16-bit indices take 8 bytes.
    ASSERT_EQ(device.createIndexBuffer(8, usage::WriteOnly, Format::Index16, Pool::Managed, indices), Result::Ok);
    ASSERT_EQ(indices->lock(0, 0, data, 0), Result::Ok);
    const std::uint16_t strip[4] = {0, 1, 2, 3};
    std::memcpy(data, strip, sizeof strip);
    ASSERT_EQ(indices->unlock(), Result::Ok);
    Ref<VertexDeclaration> declaration;
    ASSERT_EQ(device.createVertexDeclaration(kTextured, declaration), Result::Ok);

    device.setTexture(0, texture.get());
    device.setStreamSource(0, buffer.get(), 0, sizeof(TexturedVertex));
    device.setIndices(indices.get());
    device.setVertexDeclaration(declaration.get());
    device.setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
    // The vertices carry no normals; with lighting off their own colour is used.
    device.setRenderState(RenderState::Lighting, 0);
}

void drawBoundQuad(Device& device)
{
    ASSERT_EQ(device.beginScene(), Result::Ok);
    // Draws two triangles from four vertices, starting at index 0. The buffers, texture and
    // declaration must already be bound.
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleStrip, 0, 0, 4, 0, 2), Result::Ok);
    ASSERT_EQ(device.endScene(), Result::Ok);
}

class GlLifetimeTest : public GlFixture {};

TEST_F(GlLifetimeTest, ObjectsReleasedWhileBoundDrawUntilUnbound)
{
    bindAndReleaseEverything(*device, 0xFF3366CC);
    device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    drawBoundQuad(*device);
    EXPECT_EQ(pixel(readBackBuffer(), 32, 32) & 0xFFFFFF, 0x3366CCu);
    // Unbinding drops the last references; a new object may take a freed address and must not
    // be mistaken for the old one.
    device->setTexture(0, nullptr);
    device->setStreamSource(0, nullptr, 0, 0);
    device->setIndices(nullptr);
    bindAndReleaseEverything(*device, 0xFFCC6633);
    // Depth is not cleared between the two draws and both quads lie at 0.5, so the second shows
    // only if equal depths pass the depth test.
    drawBoundQuad(*device);
    EXPECT_EQ(pixel(readBackBuffer(), 32, 32) & 0xFFFFFF, 0xCC6633u);
}

TEST_F(GlLifetimeTest, ALevelBoundAsTargetKeepsItsTexture)
{
    Ref<Texture> target;
    ASSERT_EQ(device->createTexture(kSize, kSize, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, target),
              Result::Ok);
    Surface* level = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, level), Result::Ok);
    ASSERT_EQ(device->setRenderTarget(0, level), Result::Ok);
    // From here the texture lives only through the level bound as target, and the clear below
    // draws on it in that state.
    target.reset();
    EXPECT_EQ(device->clear({}, clearflag::Target, 0xFF112233, 1.0f, 0), Result::Ok);
    // Must come before the target is switched: that call ends the device's hold on the level, and
    // without this reference `level` would point to a dead surface.
    Ref<Surface> kept(level);
    Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    ASSERT_EQ(device->setRenderTarget(0, back), Result::Ok);
    EXPECT_EQ(kept->desc().width, kSize) << "a reference on a level keeps the texture";
}

class RecordingLifetimeTest : public RecordingFixture {};

TEST_F(RecordingLifetimeTest, ObjectsReleasedWhileBoundLiveUntilUnbound)
{
    bindAndReleaseEverything(*device, 0xFF3366CC);
    // No release may be recorded yet, although the helper's own references are already gone.
    EXPECT_TRUE(linesWith("tex1.release()").empty());
    drawBoundQuad(*device);
    EXPECT_EQ(linesWith("drawIndexedPrimitive").size(), 1u);
    EXPECT_NE(linesWith("drawIndexedPrimitive")[0].find("-> OK"), std::string::npos);
    device->setTexture(0, nullptr);
    EXPECT_EQ(linesWith("tex1.release()").size(), 1u) << "the device held the last reference";
    device->setStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(linesWith("vb1.release()").size(), 1u);
    // The index buffer is still bound, so unbinding the texture and the vertex buffer must not
    // have released it.
    EXPECT_TRUE(linesWith("ib1.release()").empty());
}

TEST_F(RecordingLifetimeTest, ADeviceReleasesWhatItHoldsWhenDestroyed)
{
    bindAndReleaseEverything(*device, 0xFF3366CC);
    // Destroys the device, so `device` must not be used after this. Asking for exactly one line
    // per object catches a missing release as well as a double one.
    owned.reset();
    for (const char* id : {"tex1.release()", "vb1.release()", "ib1.release()", "decl1.release()"})
        EXPECT_EQ(linesWith(id).size(), 1u) << id;
}

TEST_F(RecordingLifetimeTest, ALevelBoundAsTargetKeepsItsTexture)
{
    Ref<Texture> target;
    ASSERT_EQ(device->createTexture(64, 64, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, target), Result::Ok);
    Surface* level = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, level), Result::Ok);
    ASSERT_EQ(device->setRenderTarget(0, level), Result::Ok);
    target.reset();
    EXPECT_TRUE(linesWith("tex1.release()").empty());
    EXPECT_EQ(device->clear({}, clearflag::Target, 0xFF112233, 1.0f, 0), Result::Ok);
    Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    // Switching to the back buffer drops the last hold on the texture. No Ref was taken on `level`
    // here, so it is dangling from this point on.
    ASSERT_EQ(device->setRenderTarget(0, back), Result::Ok);
    EXPECT_EQ(linesWith("tex1.release()").size(), 1u);
}

} // namespace
} // namespace qm::gfx::test
