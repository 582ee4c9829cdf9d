// A caster's shadow on OpenGL (llvmpipe when headless): the caster drawn from its light into
// its tile of the shadow texture, then a receiver facing the light drawn with the record.
// Without a context the test fails.
#include "FullVertex.h"
#include "PainterGlFixture.h"

#include "platform/gfx/Device.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/pass/ElementPasses.h"
#include "render/proc/ProcShadow.h"
#include "render/proc/ProceduralTextures.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/TextureHandle.h"
#include "scene/shadow/ShadowCasterRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm::test {
namespace {

// A square facing -z between two corners at a depth, as one list of two triangles.
class Square {
public:
    bool make(gfx::Device& gl, float x0, float y0, float x1, float y1, float z)
    {
        FullVertex v[6] = {};
        const float corners[6][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x0, y0}, {x1, y1}, {x1, y0}};
        for (int i = 0; i < 6; ++i) {
            v[i].position[0] = corners[i][0];
            v[i].position[1] = corners[i][1];
            v[i].position[2] = z;
            v[i].normal[2] = -1.0f;
            v[i].color = 0xFFFFFFFF;
            v[i].tangent[0] = 1.0f;
            v[i].binormal[1] = 1.0f;
            v[i].weights[0] = 1.0f;
        }
        void* data = nullptr;
        if (gl.createVertexBuffer(sizeof v, gfx::usage::WriteOnly, 0, gfx::Pool::Managed, buffer) != gfx::Result::Ok ||
            buffer->lock(0, 0, data, 0) != gfx::Result::Ok)
            return false;
        std::memcpy(data, v, sizeof v);
        buffer->unlock();
        return gl.createVertexDeclaration(kFullVertexElements, declaration) == gfx::Result::Ok;
    }
    void draw(gfx::Device& gl)
    {
        gl.setVertexDeclaration(declaration.get());
        gl.setStreamSource(0, buffer.get(), 0, sizeof(FullVertex));
        EXPECT_EQ(gl.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::Result::Ok);
    }

    gfx::Ref<gfx::VertexBuffer> buffer;
    gfx::Ref<gfx::VertexDeclaration> declaration;
};

class ShadowGlTest : public PainterGlFixture {
protected:
    // The shadow target reaches the casters through a render core's target context; the core
    // stays aside, the fixture's registry and environment current.
    void SetUp() override
    {
        PainterGlFixture::SetUp();
        core = std::make_unique<RenderCore>(renderDevice);
        // Render targets are made in the formats the OpenGL adapter offers.
        glFormats.factory = glFactory.get();
        registry.environment().formats = &glFormats;
        TextureRegistry::setCurrent(&registry);
        MaterialEnvironment::setCurrent(&env);
    }
    void TearDown() override
    {
        env.shadowTexture = nullptr;
        env.systemTextures[MaterialEnvironment::kProcWhiteMap] = nullptr;
        for (FakeElement* e : {&caster, &receiver}) {
            for (auto& m : e->materials)
                m->releaseTextures(false);
            e->materials.clear();
        }
        shadow.release(true);
        white.release(true);
        casterSquare = {};
        receiverSquare = {};
        PainterGlFixture::TearDown();
        core.reset();
        TextureRegistry::setCurrent(&registry);
        MaterialEnvironment::setCurrent(&env);
    }

    void addMaterial(FakeElement& element)
    {
        MaterialDesc d = desc(6);
        d.colorGroup = 1;
        Material& m = element.addMaterial(d);
        m.setFlag(Material::kAllocateNow, true);
        EXPECT_TRUE(m.allocate());
    }

    FakeElement caster;
    FakeElement receiver;
    Square casterSquare;
    Square receiverSquare;
    TextureHandle shadow;
    TextureHandle white;
    RenderDevice renderDevice;
    std::unique_ptr<RenderCore> core;
    gfx::FormatSupport glFormats;
};

// The light shines along +z as the camera looks: the caster's square over the upper right of
// the view darkens the receiver there and nowhere else, whichever tile it was drawn into.
TEST_F(ShadowGlTest, ACasterDarkensTheReceiverBehindItOnly)
{
    start({dds("diff", 4, 4, 0xFFFFFFFFu)});
    video.details = 2;
    env.hasScene = true;
    registerProceduralTextures(registry);
    white.init("procwhitemap", TextureHandle::kFlat, 0, 0, 0);
    env.systemTextures[MaterialEnvironment::kProcWhiteMap] = &white;
    RenderTargetContext& targets = core->renderTargets();
    ASSERT_TRUE(registry.insert(std::make_unique<ProcShadow>(targets, 2)));
    auto* target = dynamic_cast<ProcShadow*>(registry.find("procshadow"));
    ASSERT_NE(target, nullptr);
    target->setRequestedSize(256, 256); // the configured smallest shadow texture
    shadow.init("ProcShadow", TextureHandle::kFlat, 0, 0, 0);
    ASSERT_TRUE(shadow.allocateDefault(768, false));

    ASSERT_TRUE(casterSquare.make(*gl, 0.2f, 0.2f, 0.6f, 0.6f, 0.3f));
    ASSERT_TRUE(receiverSquare.make(*gl, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f));
    addMaterial(caster);
    addMaterial(receiver);
    caster.mesh = [this] { casterSquare.draw(*gl); };
    receiver.mesh = [this] { receiverSquare.draw(*gl); };

    for (const std::array<float, 4>& tile :
         {std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}, std::array<float, 4>{0.5f, 0.0f, 0.5f, 0.5f}}) {
        ShadowCasterRecord record;
        record.tileRect = tile;
        record.tileSize = 32;
        record.fade = 1.0f;
        record.project({0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.0f}, 1.0f);
        const ShadowPassRecord pass = record.passRecord();
        targets.renderShadowCasters = [&] { renderElementShadowCasterPass(caster, 0, pass); };
        ASSERT_TRUE(target->renderCasters()) << (logTexts().empty() ? "" : logTexts().back());

        env.shadowTexture = &shadow;
        const std::vector<uint32_t> frame = render([&] {
            EXPECT_EQ(gl->clear({}, gfx::clearflag::Target, 0xFF808080u, 1.0f, 0), gfx::Result::Ok);
            renderElementShadowReceiverPass(receiver, 0, pass);
            return true;
        });
        env.shadowTexture = nullptr;
        // Rows from the top: the caster covers columns 19-25 and rows 6-12 of the 32 x 32 view.
        auto at = [&](uint32_t x, uint32_t y) { return frame[y * kSize + x]; };
        expectColour(at(22, 9), 0, 0, 0);
        for (const auto& [x, y] : {std::pair{9u, 9u}, std::pair{22u, 22u}, std::pair{9u, 22u}, std::pair{16u, 16u},
                                   std::pair{28u, 9u}, std::pair{22u, 3u}})
            expectColour(at(x, y), 0x80, 0x80, 0x80);
    }
}

} // namespace
} // namespace qm::test
