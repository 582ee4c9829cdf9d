/*
 * Checks the procedural texture maps for their registration, sizes, pools and texel values. The
 * tests reach a value in two ways: they lock level 0 of an allocated texture and read its bytes,
 * or they call texelValue directly with coordinates and a texel size. Within a test the order
 * matters: set the environment, register, find, allocate, then read, because registration alone
 * leaves a map without a texture.
 */
#include "TextureFixture.h"

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Texture.h"
#include "render/proc/ProcFalloffMap.h"
#include "render/proc/ProcGhostMap.h"
#include "render/proc/ProcNormalizerTexMap.h"
#include "render/proc/ProcSpecularNHxKMap.h"
#include "render/proc/ProcSpotIntensityMap.h"
#include "render/proc/ProceduralTextures.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

#include <cmath>

namespace qm::test {
namespace {

class ProcTexMapTest : public TextureFixture {
protected:
    // Texel (x, y) of level 0 of an L8 map, 0..255.
    int luminance(DXTextureHandler& h, uint32_t x, uint32_t y)
    {
        // -1 lies outside 0..255, so a missing texture, a cube map or a failed lock cannot equal a
        // real luminance.
        auto* texture = dynamic_cast<gfx::Texture*>(h.texture());
        gfx::LockedRect rect;
        if (!texture || gfx::failed(texture->lockRect(0, rect, nullptr, gfx::lock::ReadOnly)))
            return -1;
        // The pitch is the distance between rows in bytes and may exceed the width; x is added
        // unscaled because an L8 texel is one byte.
        const int v = static_cast<const uint8_t*>(rect.bits)[size_t(y) * size_t(rect.pitch) + x];
        texture->unlockRect(0);
        return v;
    }
    gfx::SurfaceDesc level0(DXTextureHandler& h)
    {
        gfx::SurfaceDesc desc;
        if (auto* t = dynamic_cast<gfx::Texture*>(h.texture()))
            t->getLevelDesc(0, desc);
        if (auto* c = dynamic_cast<gfx::CubeTexture*>(h.texture()))
            c->getLevelDesc(0, desc);
        return desc;
    }
};

TEST_F(ProcTexMapTest, RegisteredByNameAndReachedThroughHandles)
{
    registerProceduralTextures(registry);
    for (const char* name : {"procnormalizercubemap", "proclightattenuation", "proc2dlightmask", "procspecularmap",
                             "procghostmap", "procwhitemap", "procclearnormalmap", "procclearcompressednormalmap"}) {
        DXTextureHandler* h = registry.find(name);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(h->kindId(), DXTextureHandler::kProcedural);
        EXPECT_EQ(h->texture(), nullptr) << name; // nothing allocated at registration
    }
    registry.allocateAll();
    TextureHandle white;
    white.init("procWhiteMap", 0, 1, 1, 0);
    ASSERT_TRUE(white.allocate(1, 0, 0, false));
    ASSERT_NE(white.handler()->texture(), nullptr);
    EXPECT_STREQ(static_cast<ProcTexMap*>(white.handler())->debugText(), "*** Procedural texture ***");
    white.release(false);
}

TEST_F(ProcTexMapTest, SizesFollowTheDetailLevel)
{
    for (int details : {0, 1, 2}) {
        // Emptying the registry makes each pass register its maps afresh under the new detail
        // level, so no map sized for the previous pass is found.
        registry.destroyAll();
        registry.environment().details = details;
        registerProceduralTextures(registry);
        DXTextureHandler* falloff = registry.find("proclightattenuation");
        DXTextureHandler* cube = registry.find("procnormalizercubemap");
        ASSERT_TRUE(falloff->allocate());
        ASSERT_TRUE(cube->allocate());
        EXPECT_EQ(level0(*falloff).width, details == 0 ? 256u : 512u) << details;
        EXPECT_EQ(level0(*falloff).height, 1u);
        EXPECT_EQ(level0(*cube).width, details == 0 ? 128u : 256u) << details;
        EXPECT_EQ(static_cast<ProcTexMap*>(falloff)->pool(), details == 0 ? gfx::Pool::Managed : gfx::Pool::Default);
    }
    // Sizes round up to a power of two: 300 lies between 256 and 512 and gives 512. A request of 0
    // still gives 1, not an empty side.
    EXPECT_EQ(ProcTexMap::powerOfTwoSize(0, 2), 1u);
    EXPECT_EQ(ProcTexMap::powerOfTwoSize(1, 0), 1u);
    EXPECT_EQ(ProcTexMap::powerOfTwoSize(300, 1), 512u);
}

TEST_F(ProcTexMapTest, SpecularMapEdges)
{
    registerProceduralTextures(registry);
    auto* map = static_cast<ProcSpecularNHxKMap*>(registry.find("procspecularmap"));
    ASSERT_TRUE(map->allocate());
    const uint32_t w = map->actualWidth();
    ASSERT_EQ(w, 256u);
    for (uint32_t y : {0u, 100u, 255u}) {
        // Rows are sampled at their centres: y = 100 gives v = 100.5 / 256, about 0.393, so the
        // right edge expects (0.9 * 0.154 + 0.1) * 255, about 60.9. The tolerance leaves room for
        // the conversion to a byte.
        const float v = (float(y) + 0.5f) / 256.0f;
        EXPECT_EQ(luminance(*map, 0, y), 0) << y;
        EXPECT_NEAR(luminance(*map, w - 1, y), (0.9 * v * v + 0.1) * 255.0, 1.01) << y;
    }
    const float centre[2] = {0.0f, 0.5f}, size[2] = {1.0f / 256, 1.0f / 256};
    EXPECT_EQ(map->texelValue(centre, size).x, 0.0f);
    const float one[2] = {0.5f, 0.5f}, wide[2] = {1.0f, 1.0f};
    EXPECT_EQ(map->texelValue(one, wide).x, 0.0f); // one texel wide
}

TEST_F(ProcTexMapTest, SpotMaskAndGhostAndFalloffValues)
{
    registerProceduralTextures(registry);
    auto* spot = registry.find("proc2dlightmask");
    ASSERT_TRUE(spot->allocate());
    EXPECT_GE(luminance(*spot, 128, 128), 253);
    EXPECT_EQ(luminance(*spot, 0, 0), 0);
    EXPECT_LE(luminance(*spot, 0, 128), 1); // the edge texel lies just inside the circle
    // Texel (20, 20) is 108 texels from the centre on both axes, about 153 along the diagonal, so
    // it lies outside a circle that reaches 128 texels to the edge.
    EXPECT_EQ(luminance(*spot, 20, 20), 0);
    EXPECT_EQ(luminance(*spot, 255, 255), 0);

    ProcGhostMap ghost(2);
    const float s[2] = {1.0f / 256, 1.0f};
    const float u0[2] = {0.0f, 0.5f}, u1[2] = {1.0f, 0.5f};
    EXPECT_NEAR(ghost.texelValue(u0, s).x, 0.0f, 1e-6);
    EXPECT_NEAR(ghost.texelValue(u1, s).w, 0.1f, 1e-6);

    ProcFalloffMap falloff(2);
    const float half[2] = {0.5f, 0.5f};
    // 0.75 is 1 - 0.5 * 0.5; a falloff linear in the coordinate would give 0.5 here.
    EXPECT_NEAR(falloff.texelValue(half, s).y, 0.75f, 1e-6);
}

TEST_F(ProcTexMapTest, NormalizerCubeHoldsUnitDirections)
{
    ProcNormalizerTexMap cube(2);
    const float d[3] = {0.0f, 0.0f, -4.0f}, s[3] = {};
    // The direction is scaled to length 1 and then packed as n * 0.5 + 0.5: (0, 0, -4) becomes (0,
    // 0, -1) and is stored as (0.5, 0.5, 0). Without the scaling z would come out as -1.5.
    const TexelValue t = cube.texelValue(d, s);
    EXPECT_FLOAT_EQ(t.x, 0.5f);
    EXPECT_FLOAT_EQ(t.y, 0.5f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);
}

TEST_F(ProcTexMapTest, CreationWithoutADeviceFailsQuietly)
{
    registry.environment().device = nullptr;
    registerProceduralTextures(registry);
    EXPECT_FALSE(registry.find("procwhitemap")->allocate());
    EXPECT_FALSE(registry.find("procnormalizercubemap")->allocate());
    EXPECT_TRUE(logTexts().empty());
}

} // namespace
} // namespace qm::test
