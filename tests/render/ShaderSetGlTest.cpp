/*
 * Draws one triangle with the package's shaders on a real OpenGL device, to show that they are
 * created and accepted there and not merely translated. SetUp creates the device, attaches the
 * cache, loads the full package and binds a vertex buffer that suits all the draws. Each test then
 * selects a vertex and pixel pair and calls draw, which commits it, flushes the cache and checks
 * that both shader objects exist. The fixed shaders are all drawn, the uber-shader variants only
 * as an even sample.
 */
#include "FullVertex.h"
#include "ShaderPackageFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/gl/GlFactory.h"
#include "render/DeviceStateCache.h"
#include "render/shader/MultyShader.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/MultyShaderVertexDebug.h"
#include "render/shader/ShaderEntry.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

using Vertex = test::FullVertex;

// The full package on an OpenGL device (llvmpipe when headless); without a context the
// tests fail.
class ShaderSetGlTest : public test::ShaderPackageFixture {
protected:
    void SetUp() override
    {
        factory = gfx::createDeviceFactory("opengl");
        ASSERT_TRUE(factory);
        gfx::PresentParameters params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfx::Format::D24S8;
        const gfx::Result r = factory->createDevice(0, gfx::DeviceType::Hal, nullptr,
                                                    gfx::createflag::HardwareVertexProcessing, params, device);
        // The cast holds because the factory was requested by the name "opengl".
        ASSERT_EQ(r, gfx::Result::Ok) << "no OpenGL context: " << static_cast<gfx::GlFactory&>(*factory).lastError();
        // The cache gets its device before the set is initialised with that cache.
        cache.setDevice(device.get());
        installFullPackage();
        ASSERT_TRUE(set.initForDevice(cache, false));
        bindTriangle();
    }

    void TearDown() override
    {
        // The set is a base-class member and outlives the cache and device declared here, so it
        // has to let go of its device objects now, while both still exist.
        set.release();
        cache.setDevice(nullptr);
    }

    void bindTriangle()
    {
        Vertex vertices[3] = {};
        // These corners cover the upper left half of the target in clip space. Vertex fields not
        // filled below stay zero.
        const float corners[3][2] = {{-1, 1}, {1, 1}, {-1, -1}};
        for (int i = 0; i < 3; ++i) {
            vertices[i].position[0] = corners[i][0];
            vertices[i].position[1] = corners[i][1];
            vertices[i].position[2] = 0.5f;
            vertices[i].normal[2] = 1.0f;
            vertices[i].color = 0xFFFFFFFF;
            vertices[i].tangent[0] = 1.0f;
            vertices[i].binormal[1] = 1.0f;
            // The full weight goes to the first bone influence, so skinned variants get weights
            // that sum to 1.
            vertices[i].weights[0] = 1.0f;
        }
        ASSERT_EQ(device->createVertexBuffer(sizeof vertices, gfx::usage::WriteOnly, 0, gfx::Pool::Managed, buffer),
                  gfx::Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, data, 0), gfx::Result::Ok);
        std::memcpy(data, vertices, sizeof vertices);
        buffer->unlock();
        ASSERT_EQ(device->createVertexDeclaration(test::kFullVertexElements, declaration), gfx::Result::Ok);
        device->setVertexDeclaration(declaration.get());
        device->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
    }

    // Commits the current pair as the render core does and draws the triangle.
    void draw(const std::string& what)
    {
        // The order matters: commit creates the pair's shader objects if needed, and flushAll must
        // pass the wanted states on before the draw uses them.
        set.commit();
        cache.flushAll();
        ASSERT_EQ(device->beginScene(), gfx::Result::Ok);
        EXPECT_EQ(device->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 1), gfx::Result::Ok) << what;
        device->endScene();
        EXPECT_TRUE(set.currentVertex()->flags() & ShaderEntry::Created) << what;
        EXPECT_TRUE(set.currentPixel()->flags() & ShaderEntry::Created) << what;
    }

    // Members are destroyed in reverse order, so the declaration and buffer go before the device,
    // and the device before its factory.
    std::unique_ptr<gfx::DeviceFactory> factory;
    std::unique_ptr<gfx::Device> device;
    gfx::Ref<gfx::VertexBuffer> buffer;
    gfx::Ref<gfx::VertexDeclaration> declaration;
    DeviceStateCache cache;
};

TEST_F(ShaderSetGlTest, EveryFixedShaderTranslatesAndDraws)
{
    int drawn = 0;
    for (int32_t i = 0; i < ShaderSet::kFixedVertexCount; ++i) {
        // Slots without byte code are skipped silently, so the total of 31 below is what catches a
        // shader that failed to load.
        if (!set.vertexEntry(i).hasByteCode())
            continue;
        set.setVertexShader(i);
        set.setPixelShader(14); // PS_OPS_C
        draw(set.vertexEntry(i).name());
        ++drawn;
    }
    for (int32_t i = 0; i < ShaderSet::kFixedPixelCount; ++i) {
        if (!set.pixelEntry(i).hasByteCode())
            continue;
        // Each loop holds one side of the pair fixed, so a failure points at the shader named in
        // the message.
        set.setVertexShader(19); // VS_OPSC1
        set.setPixelShader(i);
        draw(set.pixelEntry(i).name());
        ++drawn;
    }
    EXPECT_EQ(drawn, 31);
    EXPECT_EQ(newTexts().size(), 1u) << newTexts().back(); // only the container's load line

    // A device reset releases the objects; the next commit creates them again.
    set.releaseDeviceObjects();
    EXPECT_FALSE(set.pixelEntry(14).flags() & ShaderEntry::Created);
    EXPECT_EQ(cache.currentVertexShader(), nullptr);
    EXPECT_EQ(cache.currentPixelShader(), nullptr);
    set.setVertexShader(16);
    set.setPixelShader(14);
    draw("after the reset");
}

// At most this many variants of each kind of each uber-shader are drawn, spread evenly over
// its keys from the first to the last (the package-wide check translates every variant).
constexpr size_t kDrawnPerKind = 24;

// Splits the variants by kind first, so the many vertex variants cannot crowd out the pixel ones.
// Index i * (n - 1) / (count - 1) runs from 0 to n - 1: with 4010 variants and 24 picks, i = 1
// gives 174 and i = 23 gives 4009. A kind with 24 or fewer is taken whole, and the test for count
// < 2 avoids dividing by zero.
std::vector<ShaderEntry*> sampled(const std::vector<ShaderEntry*>& variants)
{
    std::vector<ShaderEntry*> kinds[2];
    for (ShaderEntry* entry : variants)
        kinds[entry->kind() == ShaderEntry::Vertex ? 0 : 1].push_back(entry);
    std::vector<ShaderEntry*> picked;
    for (const std::vector<ShaderEntry*>& kind : kinds) {
        const size_t count = std::min(kind.size(), kDrawnPerKind);
        for (size_t i = 0; i < count; ++i)
            picked.push_back(kind[count < 2 ? 0 : i * (kind.size() - 1) / (count - 1)]);
    }
    return picked;
}

TEST_F(ShaderSetGlTest, SampledVariantsOfEveryUberShaderDraw)
{
    // Pixel variants with the all-zero vertex variant of their uber-shader, vertex variants
    // with the vertex-debug pixel shader.
    ShaderEntry* plainPixel = set.vertexDebug().pixelSlot().get();
    ASSERT_NE(plainPixel, nullptr);
    size_t drawn = 0;
    for (MultyShader* multy : set.multyShaders()) {
        for (ShaderEntry* entry : sampled(multy->loadedVariants())) {
            if (entry->kind() == ShaderEntry::Vertex) {
                set.makeCurrent(entry, plainPixel);
            } else {
                set.makeCurrent(set.vertexDebug().vertexSlot().get(), entry);
            }
            ASSERT_NE(set.currentVertex(), nullptr);
            draw(entry->name());
            ++drawn;
            // A fatal failure inside draw returns from draw alone, so this ends the run at the
            // first bad variant.
            if (HasFailure())
                return;
        }
    }
    // A lower bound that leaves some slack: the full package's variant counts give 182 picks at 24
    // per kind.
    EXPECT_GE(drawn, 150u);
}

} // namespace
} // namespace qm
