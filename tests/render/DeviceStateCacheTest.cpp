/*
 * Checks that the state cache sends the device what it needs and nothing more. Setters record
 * wanted values, the flushes send those that differ from what the device is known to hold, and
 * invalidate or a write through CacheBypass makes the cache forget what it knew. A
 * RecordingRenderer supplies the device and lists its calls as text; mark starts a new list, so
 * each test sees only the calls made after it. One test instead compares the transforms held by
 * the device with those of a simple model over random sequences. The vertex declarations that the
 * cache binds are checked at the end.
 */
#include "render/VertexDeclarationTable.h"
#include "render/CacheBypass.h"
#include "render/DeviceStateCache.h"
#include "render/RecordingRenderer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <type_traits>

namespace qm {
namespace {

using test::RecordingRenderer;

// The calls that the four flushes make, used to filter the recorder's list; lights, shaders and
// streams are left out.
const std::vector<std::string> kStateCalls = {"setRenderState", "setSamplerState", "setTextureStageState",
                                              "setTransform"};

// Starts each test with a cache whose defaults are already on the device and with an empty call
// list, so an equal write is expected to send nothing.
struct DeviceStateCacheTest : ::testing::Test {
    void SetUp() override
    {
        VideoSettings row;
        ASSERT_TRUE(r.start(row));
        cache.setDevice(r.device->device());
        cache.setDeclarations(&declarations);
        ASSERT_TRUE(declarations.create(r.device->device(), false));
        cache.init(false);
        ASSERT_TRUE(cache.applyDefaults(false));
        // Must come last, or the calls that sent the defaults would count in every test.
        r.mark();
    }

    // Declared first and so destroyed last: the declarations and the cache go before the device
    // they were used with.
    RecordingRenderer r;
    VertexDeclarationTable declarations;
    DeviceStateCache cache;
};

TEST_F(DeviceStateCacheTest, DefaultsSendTheBlendFactorAndACommitAfterThemSendsNothing)
{
    // The device already holds the defaults from SetUp, but a new cache cannot know that and has
    // to send them itself.
    DeviceStateCache fresh;
    fresh.setDevice(r.device->device());
    fresh.init(false);
    ASSERT_TRUE(fresh.applyDefaults(false));
    const auto sent = r.calls({"setRenderState"});
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setRenderState(BLENDFACTOR, 0xFFFFFFFF) -> OK"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setRenderState(FOGSTART, 100f) -> OK"), sent.end());
    // 15 is 1 + 2 + 4 + 8, writing to all four colour channels.
    EXPECT_EQ(fresh.sentRenderState(DeviceStateCache::COLORWRITEENABLE), 15u);
    r.mark();
    fresh.flushAll();
    EXPECT_TRUE(r.calls(kStateCalls).empty());
}

TEST_F(DeviceStateCacheTest, OnlyChangedValuesAreSent)
{
    cache.setRenderState(DeviceStateCache::ZENABLE, 1); // the value already sent
    cache.setRenderState(DeviceStateCache::ALPHABLENDENABLE, 1);
    cache.setSamplerState(3, DeviceStateCache::MAGFILTER, 1);
    cache.flushAll();
    // The sampler state comes first although it was set last: the order is that of the flushes,
    // not of the writes. ZENABLE is absent because its value had not changed.
    EXPECT_EQ(r.calls(kStateCalls), (std::vector<std::string>{"setSamplerState(3, MAGFILTER, 1) -> OK",
                                                              "setRenderState(ALPHABLENDENABLE, 1) -> OK"}));
    r.mark();
    // The first flush recorded both values as sent, so a second one finds nothing to do.
    cache.flushAll();
    EXPECT_TRUE(r.calls(kStateCalls).empty());
}

// flushAll, which leaves out the blocks with nothing marked, sends what the four flushes
// called in order send, for writes to none, one or every block, equal or changed.
TEST(DeviceStateCacheFlush, FlushAllSendsWhatTheFourFlushesSend)
{
    using Writes = std::function<void(DeviceStateCache&)>;
    gfx::Matrix moved = gfx::Matrix::identity();
    moved.m[3][2] = 4.0f;
    const std::vector<Writes> cases = {
        [](DeviceStateCache&) {},
        [](DeviceStateCache& c) { c.invalidate(); }, // every block marked, every value unknown
        [&](DeviceStateCache& c) { c.setTransform(DeviceStateCache::WORLD, &moved); },
        [](DeviceStateCache& c) { c.setTransform(DeviceStateCache::WORLD, nullptr); }, // the value it has
        [](DeviceStateCache& c) { c.setStageState(1, DeviceStateCache::COLOROP, 4); },
        [](DeviceStateCache& c) { c.setStageState(9, DeviceStateCache::COLOROP, 4); }, // kept, never sent
        [](DeviceStateCache& c) {
            c.setSamplerState(2, DeviceStateCache::MINFILTER, 1);
            c.setRenderState(DeviceStateCache::CULLMODE, 1);
        },
        [&](DeviceStateCache& c) {
            c.setSamplerState(0, DeviceStateCache::ADDRESSU, 3);
            c.setStageState(0, DeviceStateCache::ALPHAOP, 2);
            c.setRenderState(DeviceStateCache::ZENABLE, 1);
            c.setTransform(DeviceStateCache::VIEW, &moved);
        },
    };
    // Runs one case from the start with its own recorder, device and cache, so the two ways of
    // flushing begin from the same state and their call lists can be compared as text, order
    // included.
    const auto sent = [](const Writes& writes, bool all) {
        RecordingRenderer r;
        VertexDeclarationTable declarations;
        DeviceStateCache cache;
        EXPECT_TRUE(r.start(VideoSettings{}));
        cache.setDevice(r.device->device());
        cache.setDeclarations(&declarations);
        cache.init(false);
        EXPECT_TRUE(cache.applyDefaults(false));
        r.mark();
        writes(cache);
        if (all) {
            cache.flushAll();
        } else {
            // This order is part of what is checked: flushAll must send samplers, stages, render
            // states and transforms in the same sequence.
            cache.flushSamplers();
            cache.flushStages();
            cache.flushRenderStates();
            cache.flushTransforms();
        }
        return r.calls(kStateCalls);
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sent(cases[i], true), sent(cases[i], false)) << "case " << i;
}

TEST_F(DeviceStateCacheTest, AllOnesIsSentLikeAnyOtherValue)
{
    // A cache that used all ones to mark an unknown value would lose this write, so the value must
    // be treated as an ordinary one.
    cache.setRenderState(DeviceStateCache::TEXTUREFACTOR, 0xFFFFFFFFu);
    cache.flushRenderStates();
    EXPECT_EQ(r.calls(kStateCalls), std::vector<std::string>{"setRenderState(TEXTUREFACTOR, 0xFFFFFFFF) -> OK"});
}

TEST_F(DeviceStateCacheTest, BoundVertexShaderSendsTheStageNumberAsCoordinateIndex)
{
    // Any non-null shader object will do: the cache compares and forwards it.
    gfx::Ref<gfx::VertexShader> shader;
    const std::vector<uint32_t> code = {0xFFFE0200u, 0x0000FFFFu};
    ASSERT_TRUE(gfx::succeeded(r.device->device()->createVertexShader(code, shader)));
    ASSERT_TRUE(cache.setVertexShader(shader.get()));
    // Sends whatever binding the shader itself changed, so that the list after the mark shows only
    // the effect of the two writes below.
    cache.flushStages();
    r.mark();
    cache.setStageState(1, DeviceStateCache::TEXCOORDINDEX, 3);
    cache.setStageState(1, DeviceStateCache::TEXTURETRANSFORMFLAGS, 2);
    cache.flushStages();
    // Stage 1 already has coordinate set 1 and no transform: nothing is sent, and the cache
    // notes what the device has, not what was wanted.
    EXPECT_TRUE(r.calls(kStateCalls).empty());
    // Had the cache noted the wanted 3 here, the flush after the shader is unbound would find 3
    // equal to 3 and leave the device with 1.
    EXPECT_EQ(cache.sentStageState(1, DeviceStateCache::TEXCOORDINDEX), 1u);
    // Without a shader the wanted values count again, so the 3 and the 2 that were held back must
    // now go out.
    ASSERT_TRUE(cache.setVertexShader(nullptr));
    r.mark();
    cache.flushStages();
    const auto calls = r.calls(kStateCalls);
    // Stops before the list is indexed if it is too short. More calls than these two are allowed,
    // but stage 1 has to come first.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "setTextureStageState(1, TEXCOORDINDEX, 3) -> OK");
    EXPECT_EQ(calls[1], "setTextureStageState(1, TEXTURETRANSFORMFLAGS, 2) -> OK");
}

TEST_F(DeviceStateCacheTest, StagesAboveSevenAreKeptButNeverSent)
{
    cache.setStageState(9, DeviceStateCache::COLOROP, 4);
    cache.flushStages();
    EXPECT_TRUE(r.calls(kStateCalls).empty());
    // The value can still be read back, although a flush passes over the stage.
    EXPECT_EQ(cache.stageState(9, DeviceStateCache::COLOROP), 4u);
}

TEST_F(DeviceStateCacheTest, LightsMaterialAndTransformsAreComparedBeforeTheDevice)
{
    gfx::Light light;
    light.diffuse = {1, 0, 0, 1};
    EXPECT_TRUE(cache.setLight(2, light));
    // The second call sends nothing and still answers true, as the device already has this light.
    EXPECT_TRUE(cache.setLight(2, light));
    gfx::Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    EXPECT_TRUE(cache.setMaterial(m)); // the defaults' material
    gfx::Matrix world = gfx::Matrix::identity();
    world.m[3][0] = 5;
    EXPECT_EQ(cache.setTransform(DeviceStateCache::WORLD, &world), DeviceStateCache::WORLD);
    cache.flushTransforms();
    // With nothing new written, this flush must add no call.
    cache.flushTransforms();
    const auto calls = r.calls({"setLight", "setMaterial", "setTransform"});
    // One light and one transform: the repeated light, the default material and the second flush
    // leave no trace.
    ASSERT_EQ(calls.size(), 2u);
    // A result of 0 from rfind with start 0 means that the text begins with this prefix.
    EXPECT_EQ(calls[0].rfind("setLight(2,", 0), 0u);
    EXPECT_EQ(calls[1].rfind("setTransform(WORLD,", 0), 0u);
    // The same matrix written again is not sent; a changed one is, and after an invalidation
    // (the device's state unknown) the same one is too.
    r.mark();
    cache.setTransform(DeviceStateCache::WORLD, &world);
    cache.flushAll();
    EXPECT_TRUE(r.calls({"setTransform"}).empty());
    world.m[3][1] = 2;
    cache.setTransform(DeviceStateCache::WORLD, &world);
    cache.flushAll();
    EXPECT_EQ(r.calls({"setTransform"}).size(), 1u);
    r.mark();
    cache.invalidate();
    // The cache already wants this matrix, but after the invalidation it may not assume that the
    // device has it.
    cache.setTransform(DeviceStateCache::WORLD, &world);
    cache.flushTransforms();
    const auto resent = r.calls({"setTransform"});
    // Searches the list and does not compare it whole, because the invalidation lets other slots
    // be sent as well. The last row holds the 5 and the 2 written above.
    EXPECT_NE(std::find(resent.begin(), resent.end(), "setTransform(WORLD, [1 0 0 0, 0 1 0 0, 0 0 1 0, 5 2 0 1]) -> OK"),
              resent.end());
}

// The word compare answers as memcmp does for each record the cache compares: one byte changed
// anywhere differs, and bit patterns count, not values (-0 against 0, a NaN against itself).
TEST(DeviceStateCacheCompare, SameBytesAnswersAsMemcmp)
{
    // Compares a record with itself and then with copies that differ in one bit, flipping the
    // lowest and the highest bit of every byte in turn. memcmp gives the expected answer, so a
    // compare that skipped part of the record would fail at that byte index.
    const auto check = [](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        EXPECT_TRUE(DeviceStateCache::sameBytes(a, a));
        for (size_t i = 0; i < sizeof(T); ++i)
            for (unsigned char flip : {0x01, 0x80}) {
                // A fresh copy for each flip, so that exactly one byte differs.
                T b = a;
                reinterpret_cast<unsigned char*>(&b)[i] ^= flip;
                EXPECT_EQ(DeviceStateCache::sameBytes(a, b), std::memcmp(&a, &b, sizeof(T)) == 0) << i;
            }
    };
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[3][0] = 5.0f;
    check(m);
    gfx::Light light;
    light.diffuse = {1, 0.5f, 0, 1};
    check(light);
    gfx::Material material;
    material.power = 2.0f;
    check(material);
    gfx::Matrix zero, negativeZero;
    negativeZero.m[1][2] = -0.0f;
    // The two are equal as floats, but the sign bit differs, so the bytes do too.
    EXPECT_FALSE(DeviceStateCache::sameBytes(zero, negativeZero));
    gfx::Matrix nan;
    nan.m[0][0] = std::nanf("");
    // A compare by value would fail here, since a NaN is not equal to itself.
    EXPECT_TRUE(DeviceStateCache::sameBytes(nan, nan));
}

// Writing the wanted value again marks nothing, yet a place whose sent value is not known
// (a fresh cache's transforms, everything after an invalidation) still gets it sent.
TEST_F(DeviceStateCacheTest, EqualWritesMarkNothingButUnknownPlacesAreStillSent)
{
    const uint32_t cull = cache.renderState(DeviceStateCache::CULLMODE);
    cache.setRenderState(DeviceStateCache::CULLMODE, cull + 1);
    // Back to the value the device has before any flush, so the detour through cull + 1 must not
    // be sent.
    cache.setRenderState(DeviceStateCache::CULLMODE, cull);
    cache.setStageState(0, DeviceStateCache::COLOROP, cache.stageState(0, DeviceStateCache::COLOROP));
    cache.setSamplerState(2, DeviceStateCache::MINFILTER, cache.samplerState(2, DeviceStateCache::MINFILTER));
    // A null matrix means identity, which the view slot already holds from the defaults.
    cache.setTransform(DeviceStateCache::VIEW, nullptr);
    cache.flushAll();
    EXPECT_TRUE(r.calls(kStateCalls).empty());
    // Real changes must still go out after all the equal writes, and only these two.
    cache.setRenderState(DeviceStateCache::CULLMODE, cull + 1);
    cache.setStageState(0, DeviceStateCache::COLOROP, 7);
    cache.flushAll();
    EXPECT_EQ(r.calls(kStateCalls),
              (std::vector<std::string>{"setTextureStageState(0, COLOROP, 7) -> OK",
                                        "setRenderState(CULLMODE, " + std::to_string(cull + 1) + ") -> OK"}));

    r.mark();
    // Without applyDefaults this cache has sent nothing, so the identity it wants for WORLD is not
    // known to be on the device. Writing that same identity must send it, while the slots not
    // written stay out of the list.
    DeviceStateCache fresh;
    fresh.setDevice(r.device->device());
    fresh.init(false);
    fresh.setTransform(DeviceStateCache::WORLD, nullptr);
    fresh.flushTransforms();
    EXPECT_EQ(r.calls({"setTransform"}),
              std::vector<std::string>{"setTransform(WORLD, [1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1]) -> OK"});

    r.mark();
    cache.invalidate();
    // Writes back the value already wanted. After the invalidation it has to reach the device
    // again, among whatever other sampler states this flush resends.
    cache.setSamplerState(2, DeviceStateCache::MINFILTER, cache.samplerState(2, DeviceStateCache::MINFILTER));
    cache.flushSamplers();
    const auto resent = r.calls({"setSamplerState"});
    EXPECT_NE(std::find(resent.begin(), resent.end(), "setSamplerState(2, MINFILTER, 2) -> OK"), resent.end());
}

TEST_F(DeviceStateCacheTest, StreamSourceBindsTheKindsDeclarationOnce)
{
    gfx::Ref<gfx::VertexBuffer> buffer;
    // Room for four vertices of 36 bytes, the stride of the kind bound below.
    ASSERT_TRUE(gfx::succeeded(r.device->device()->createVertexBuffer(36 * 4, gfx::usage::WriteOnly, 0,
                                                                      gfx::Pool::Managed, buffer)));
    r.mark();
    EXPECT_TRUE(cache.setStreamSource(buffer.get(), VertexDeclarationTable::kDcNormal, 36));
    // Same buffer, kind and stride: it answers true but adds no call, so the total stays at one
    // declaration and one stream source.
    EXPECT_TRUE(cache.setStreamSource(buffer.get(), VertexDeclarationTable::kDcNormal, 36));
    EXPECT_EQ(r.calls({"setVertexDeclaration", "setStreamSource"}).size(), 2u);
}

TEST_F(DeviceStateCacheTest, WithoutADeviceWantedValuesWaitAndSettersRefuse)
{
    cache.setDevice(nullptr);
    cache.setRenderState(DeviceStateCache::CULLMODE, 1);
    // With no device this flush must not count the value as sent, or it would be lost when the
    // device comes back.
    cache.flushAll();
    // The refused call must also leave the wanted values alone: CULLMODE is still 1 at the end of
    // the test.
    EXPECT_FALSE(cache.applyDefaults(false));
    gfx::Light light;
    light.range = 3;
    // Unlike a render state, a light is not kept for later, so the caller is told that it failed.
    EXPECT_FALSE(cache.setLight(0, light));
    EXPECT_TRUE(r.calls(kStateCalls).empty());
    cache.setDevice(r.device->device());
    cache.flushRenderStates();
    // Only the value that waited is sent; giving the device back does not by itself resend the
    // other render states.
    EXPECT_EQ(r.calls(kStateCalls), std::vector<std::string>{"setRenderState(CULLMODE, 1) -> OK"});
}

// The transform block as first described: a write copies the matrix and marks its slot, a
// flush sends every marked slot, and an invalidation or a write around the cache marks them.
struct PlainTransforms {
    std::array<gfx::Matrix, DeviceStateCache::kTransforms> wanted;
    // One bit per slot, bit t for slot t, so the number of slots must stay below 32.
    uint32_t dirty = 0;
    std::array<gfx::Matrix, DeviceStateCache::kTransforms> device; // what it has sent

    // Starts as the cache does after applyDefaults: identity in each slot, wanted and sent, with
    // nothing marked.
    PlainTransforms()
    {
        wanted.fill(gfx::Matrix::identity());
        device.fill(gfx::Matrix::identity());
    }
    // Marks the slot even if the matrix is equal to the old one, which is where this form differs
    // from the cache. Null stands for identity, as in the cache's own setter.
    void set(int32_t slot, const gfx::Matrix* m)
    {
        wanted[size_t(slot)] = m ? *m : gfx::Matrix::identity();
        dirty |= 1u << slot;
    }
    // Copies each marked slot to the modelled device and clears the marks; unmarked slots keep
    // what they held.
    void flush()
    {
        for (int32_t t = 0; t < DeviceStateCache::kTransforms; ++t)
            if (dirty & (1u << t))
                device[size_t(t)] = wanted[size_t(t)];
        dirty = 0;
    }
};

// The cache leaves out a transform the device is known to hold. On random sequences of writes,
// flushes, invalidations, defaults and writes around the cache (as the overlay's) it leaves the
// device holding what the plain form sends, after every flush.
TEST(DeviceStateCacheTransforms, TheDeviceHoldsWhatThePlainFormSends)
{
    RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    gfx::Device& device = *r.device->device();
    VertexDeclarationTable declarations;
    gfx::Matrix a = gfx::Matrix::identity(), b = gfx::Matrix::identity();
    a.m[3][0] = 5.0f;
    b.m[0][0] = -1.0f;
    // The matrix a appears twice, so equal writes in a row are common; those are the ones the
    // cache may leave out.
    const gfx::Matrix* const pool[] = {nullptr, &a, &b, &a};
    // A fixed seed makes each run go through the same sequences, so the sequence and step in a
    // failure message can be reached again.
    std::mt19937 random(77);
    for (int sequence = 0; sequence < 1000; ++sequence) {
        DeviceStateCache cache;
        cache.setDevice(&device);
        cache.setDeclarations(&declarations);
        cache.init(false);
        // The device is shared by all sequences and still holds the last one's matrices; the
        // defaults bring it to identity, where the plain model starts.
        ASSERT_TRUE(cache.applyDefaults(false));
        CacheBypass around(device, cache);
        PlainTransforms plain;
        for (int step = 0; step < 60; ++step) {
            const auto slot = int32_t(random() % DeviceStateCache::kTransforms);
            const gfx::Matrix* m = pool[random() % 4];
            // Out of eight draws three write a matrix, one invalidates, one writes around the
            // cache, one may apply the defaults and two flush and compare.
            switch (random() % 8) {
            case 0:
            case 1:
            case 2:
                cache.setTransform(slot, m);
                plain.set(slot, m);
                break;
            case 3:
                cache.invalidate();
                // Marks every slot, as with four slots (1 << 4) - 1 = 15. What the device holds
                // does not change, only what is known of it.
                plain.dirty = (1u << DeviceStateCache::kTransforms) - 1;
                break;
            case 4:
                // The device now holds m while the cache still wants its own matrix. If the cache
                // had sent a and b is written around it, the next flush must send a again although
                // a was the last matrix it sent.
                around.setTransform(DeviceStateCache::transformId(slot), m ? *m : gfx::Matrix::identity());
                plain.device[size_t(slot)] = m ? *m : gfx::Matrix::identity();
                plain.dirty |= 1u << slot;
                break;
            case 5:
                // Only one in eight of these draws applies the defaults, as doing it often would
                // keep wiping out the history that the other steps build up.
                if (random() % 8 == 0) {
                    cache.applyDefaults(false);
                    for (int32_t t = 0; t < DeviceStateCache::kTransforms; ++t)
                        plain.set(t, nullptr);
                    // applyDefaults sends its values at once, so the model flushes here too and
                    // does not wait for the next flush step.
                    plain.flush();
                }
                break;
            default:
                // Both ways of flushing must leave the same transforms on the device.
                if (random() % 2)
                    cache.flushAll();
                else
                    cache.flushTransforms();
                plain.flush();
                for (int32_t t = 0; t < DeviceStateCache::kTransforms; ++t) {
                    gfx::Matrix held;
                    // Reads the device itself and not the list of calls, because the cache is free
                    // to send fewer calls as long as the result is the same.
                    device.getTransform(DeviceStateCache::transformId(t), held);
                    ASSERT_TRUE(DeviceStateCache::sameBytes(held, plain.device[size_t(t)]))
                        << "sequence " << sequence << ", step " << step << ", slot " << t;
                }
            }
        }
    }
}

// Each state written around the cache is sent again by the next flush that wants it; a shader
// or a stream set around it is set again by the next cached set.
TEST_F(DeviceStateCacheTest, StatesWrittenAroundTheCacheAreSentAgain)
{
    gfx::Ref<gfx::VertexBuffer> buffer;
    ASSERT_TRUE(gfx::succeeded(r.device->device()->createVertexBuffer(36 * 4, gfx::usage::WriteOnly, 0,
                                                                      gfx::Pool::Managed, buffer)));
    // Gives the cache a stream and a declaration that it knows to be bound; otherwise setting them
    // again below would prove nothing.
    ASSERT_TRUE(cache.setStreamSource(buffer.get(), VertexDeclarationTable::kDcNormal, 36));
    CacheBypass around(*r.device->device(), cache);
    around.setRenderState(gfx::RenderState::ZEnable, 0);
    around.setTextureStageState(1, gfx::TextureStageState::ColorOp, 4);
    around.setSamplerState(2, gfx::SamplerState::MinFilter, 1);
    around.setTransform(gfx::TransformSlot::Texture1, gfx::Matrix{});
    around.setStreamSource(nullptr, 20);
    around.setRenderState(gfx::RenderState::StencilEnable, 1); // not the cache's: nothing to forget
    // Leaves the direct writes themselves out of the list that is compared at the end.
    r.mark();
    // This and the next three writes ask for values the cache already wanted, so they are sent
    // only because the direct writes made it forget what the device holds.
    cache.setRenderState(DeviceStateCache::ZENABLE, 1);
    cache.setStageState(1, DeviceStateCache::COLOROP, cache.stageState(1, DeviceStateCache::COLOROP));
    cache.setSamplerState(2, DeviceStateCache::MINFILTER, cache.samplerState(2, DeviceStateCache::MINFILTER));
    cache.setTransform(DeviceStateCache::TEXTURE1, nullptr);
    cache.flushAll();
    // Neither the buffer nor the kind has changed for the cache, yet both the declaration and the
    // stream have to be set again.
    EXPECT_TRUE(cache.setStreamSource(buffer.get(), VertexDeclarationTable::kDcNormal, 36));
    // The list is compared whole, so forgetting more than the places written would fail too. The
    // stream calls come last because they are made in setStreamSource itself, after the flush.
    EXPECT_EQ(r.calls({"setRenderState", "setTextureStageState", "setSamplerState", "setTransform",
                       "setVertexDeclaration", "setStreamSource"}),
              (std::vector<std::string>{"setSamplerState(2, MINFILTER, 2) -> OK",
                                        "setTextureStageState(1, COLOROP, 1) -> OK",
                                        "setRenderState(ZENABLE, 1) -> OK",
                                        "setTransform(TEXTURE1, [1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1]) -> OK",
                                        "setVertexDeclaration(decl7) -> OK", "setStreamSource(0, vb1, 0, 36) -> OK"}));
}

TEST(VertexDeclarationTable, LayoutsAndTheFixedPipelineFallbacks)
{
    EXPECT_EQ(VertexDeclarationTable::stride(VertexDeclarationTable::kDcNormal), 36u);
    EXPECT_STREQ(VertexDeclarationTable::kindName(6), "DC+Normal");
    EXPECT_STREQ(VertexDeclarationTable::kindName(24), "TEMP");
    // Needs one entry for each kind, as the loop below reads up to kKinds. In each of the first
    // twelve pairs the odd kind is 20 bytes longer than the even one before it.
    const uint32_t strides[] = {20, 40, 24, 44, 32, 52, 36, 56, 44, 64, 48, 68,
                                28, 48, 32, 52, 40, 60, 44, 64, 52, 72, 56, 76, 24};
    for (int32_t kind = 0; kind < VertexDeclarationTable::kKinds; ++kind)
        EXPECT_EQ(VertexDeclarationTable::stride(kind), strides[kind]) << kind;
    const auto dc = VertexDeclarationTable::elementsOf(6);
    ASSERT_EQ(dc.size(), 5u);
    EXPECT_EQ(dc[2].usage, gfx::DeclUsage::Color);
    // The colour fills bytes 24 to 27, the next element starts at 28, and 8 bytes are left up to
    // the stride of 36.
    EXPECT_EQ(dc[2].offset, 24);
    EXPECT_EQ(dc[3].offset, 28);

    RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    VertexDeclarationTable table;
    // With true as the second argument some kinds get a simpler layout: kind 9 must be made with
    // the elements of kind 4.
    ASSERT_TRUE(table.create(r.device->device(), true));
    const auto made = table.declaration(9)->elements();
    const auto fallback = VertexDeclarationTable::elementsOf(4);
    // Must hold before memcmp, which reads made.size() elements from both lists.
    ASSERT_EQ(made.size(), fallback.size());
    EXPECT_EQ(std::memcmp(made.data(), fallback.data(), made.size() * sizeof made[0]), 0);
    table.release();
    // After release the table answers null and not a declaration it no longer holds.
    EXPECT_EQ(table.declaration(9), nullptr);
    EXPECT_FALSE(table.create(nullptr, false));
}

} // namespace
} // namespace qm
