/*
 * Drives the recording device through its drawing interface and checks the result codes it
 * answers, the state it reports and the bytes it keeps in memory. Most tests share the device,
 * factory and presentation parameters of the fixture; the video memory test builds its own factory
 * with a smaller card. Helpers make an unlocked quad of vertices and indices for the draw tests,
 * and copy the back buffer to system memory for the pixel tests. One test compares the factory's
 * whole transcript with a checked-in text, so a change to what is recorded for that sequence shows
 * up there. Pixel arithmetic assumes the fixture's back buffer is 800 by 600 with four bytes a
 * pixel.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "platform/gfx/recording/RecordingTexture.h"

namespace qm::gfx::test {
namespace {

// Must agree with kLayout byte for byte: three floats fill bytes 0 to 11 and the colour starts at
// 12, which makes the stride 16. sizeof(Vertex) is passed as that stride when the stream is bound.
struct Vertex {
    float x, y, z;
    Color color;
};

// Offsets are written by hand, so a field added to or moved in Vertex needs the same change here.
// The array ends with declEnd(), which closes the list of elements.
constexpr VertexElement kLayout[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    declEnd(),
};

// A file that cannot be opened gives an empty string rather than an error, so a missing transcript
// shows up as a failed comparison against the recorded text.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The helpers check with EXPECT and not ASSERT because a fatal assertion returns from the function
// without a value, which only a void function allows. After a failed check they therefore carry
// on.
class RecordingDeviceTest : public RecordingFixture {
protected:
    // The buffer holds exactly four vertices, 64 bytes, and comes back unlocked, since a draw from
    // a locked buffer is refused. Tests of reset rules pass Pool::Default; the managed default
    // does not stand in the way of a reset.
    Ref<VertexBuffer> quadVertices(Pool pool = Pool::Managed)
    {
        Ref<VertexBuffer> vb;
        EXPECT_EQ(device->createVertexBuffer(4 * sizeof(Vertex), usage::WriteOnly, 0, pool, vb), Result::Ok);
        void* data = nullptr;
        // A size of 0 locks from the offset to the end of the buffer, here all 64 bytes.
        EXPECT_EQ(vb->lock(0, 0, data, 0), Result::Ok);
        const Vertex quad[4] = {{0, 0, 0, 0xFFFF0000}, {1, 0, 0, 0xFF00FF00}, {0, 1, 0, 0xFF0000FF}, {1, 1, 0, 0xFFFFFFFF}};
        std::memcpy(data, quad, sizeof quad);
        EXPECT_EQ(vb->unlock(), Result::Ok);
        return vb;
    }

    // Two triangles, 0-1-2 and 2-1-highest. The default of 3 stays inside the four vertices of
    // quadVertices; 4 names a vertex one past them, which the draw test uses to provoke a refusal.
    Ref<IndexBuffer> quadIndices(std::uint16_t highest = 3)
    {
        Ref<IndexBuffer> ib;
        // Six indices of two bytes each make the 12 bytes.
        EXPECT_EQ(device->createIndexBuffer(12, usage::WriteOnly, Format::Index16, Pool::Managed, ib), Result::Ok);
        void* data = nullptr;
        EXPECT_EQ(ib->lock(0, 0, data, 0), Result::Ok);
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, highest};
        std::memcpy(data, indices, sizeof indices);
        EXPECT_EQ(ib->unlock(), Result::Ok);
        return ib;
    }

    // The back buffer's pixels, read through a system-memory copy as the renderer would.
    std::vector<std::uint32_t> backBufferPixels()
    {
        Ref<Surface> copy;
        Surface* back = nullptr;
        EXPECT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
        // The copy has the same size and format as the back buffer and lies in system memory,
        // where it can be locked for reading.
        EXPECT_EQ(device->createOffscreenPlainSurface(800, 600, Format::X8R8G8B8, Pool::SystemMem, copy), Result::Ok);
        EXPECT_EQ(device->getRenderTargetData(back, copy.get()), Result::Ok);
        LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, lock::ReadOnly), Result::Ok);
        std::vector<std::uint32_t> pixels(800 * 600);
        // Rows are copied one at a time because the pitch may be larger than the 3200 bytes of
        // visible pixels. The result is tightly packed, so pixel (x, y) is at index x + y * 800.
        for (int y = 0; y < 600; ++y)
            std::memcpy(&pixels[y * 800], static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, 800 * 4);
        EXPECT_EQ(copy->unlockRect(), Result::Ok);
        return pixels;
    }
};

// Runs one small frame from resource creation to present and compares everything the factory
// recorded. Adding, removing or reordering a device call here changes the transcript, and the
// checked-in text has to be regenerated with it.
TEST_F(RecordingDeviceTest, ScriptedSequenceGivesTheCheckedInTranscript)
{
    Ref<VertexDeclaration> decl;
    ASSERT_EQ(device->createVertexDeclaration(kLayout, decl), Result::Ok);
    auto vb = quadVertices();
    auto ib = quadIndices();
    Ref<Texture> tex;
    ASSERT_EQ(device->createTexture(64, 64, 0, 0, Format::DXT1, Pool::Managed, tex), Result::Ok);
    ASSERT_EQ(device->testCooperativeLevel(), Result::Ok);
    ASSERT_EQ(device->beginScene(), Result::Ok);
    // An empty rectangle list clears the whole viewport.
    ASSERT_EQ(device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF203040, 1.0f, 0), Result::Ok);
    device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
    // Render states carry 32-bit integers, so a float travels as its bit pattern and not as a
    // converted number.
    device->setRenderState(RenderState::FogStart, 0x42C80000); // 100.0f
    device->setSamplerState(0, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Linear));
    device->setTextureStageState(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::Modulate2x));
    Matrix world = Matrix::identity();
    world.m[3][0] = 5.0f;
    device->setTransform(TransformSlot::World, world);
    device->setTexture(0, tex.get());
    device->setVertexDeclaration(decl.get());
    device->setStreamSource(0, vb.get(), 0, sizeof(Vertex));
    device->setIndices(ib.get());
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
    EXPECT_EQ(device->endScene(), Result::Ok);
    EXPECT_EQ(device->present(nullptr, nullptr), Result::Ok);
    // The texture goes before the device, and both go before the transcript is read, so anything
    // recorded on their release is part of the compared text. The declaration and the buffers are
    // released at the end of the scope, after the comparison.
    tex.reset();
    owned.reset();

    const std::string path = std::string(QM_SOURCE_DIR) + "/tests/platform/gfx/data/scripted_sequence.txt";
    // Setting this variable, whatever its value, rewrites the expected text first, so the
    // comparison below then passes by construction; look at the difference in the file before
    // keeping it. The temporary stream is closed at the end of its statement, before readText
    // opens the same path.
    if (std::getenv("QM_UPDATE_TRANSCRIPTS"))
        std::ofstream(path) << factory.transcript().text();
    EXPECT_EQ(factory.transcript().text(), readText(path));
}

// Walks the device through its loss cycle: lost, then not reset, then working again. Lighting is
// switched off and a byte is written to a managed texture beforehand, so that the end of the test
// can tell what a reset forgets from what it keeps.
TEST_F(RecordingDeviceTest, DeviceNotResetThenResetSucceeds)
{
    Ref<Texture> managed;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, managed), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(managed->lockRect(0, locked, nullptr, 0), Result::Ok);
    static_cast<std::uint8_t*>(locked.bits)[0] = 0x7F;
    ASSERT_EQ(managed->unlockRect(0), Result::Ok);
    device->setRenderState(RenderState::Lighting, 0);

    device->loseDevice();
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device->present(nullptr, nullptr), Result::DeviceLost);
    // While the device is still lost a reset is refused as well. Only after allowReset() does the
    // answer change to DeviceNotReset, the state from which a reset can succeed.
    EXPECT_EQ(device->reset(params), Result::DeviceLost);
    device->allowReset();
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);

    // A size different from the first one proves that the viewport is taken from the new
    // parameters and not left over from the old back buffer.
    PresentParameters bigger = params;
    bigger.backBufferWidth = 1024;
    bigger.backBufferHeight = 768;
    ASSERT_EQ(device->reset(bigger), Result::Ok);
    EXPECT_EQ(device->testCooperativeLevel(), Result::Ok);
    std::uint32_t lighting = 0;
    device->getRenderState(RenderState::Lighting, lighting);
    EXPECT_EQ(lighting, 1u) << "a reset restores every state to its default";
    Viewport v;
    device->getViewport(v);
    EXPECT_EQ(v.width, 1024u);
    EXPECT_EQ(v.height, 768u);
    ASSERT_EQ(managed->lockRect(0, locked, nullptr, lock::ReadOnly), Result::Ok);
    EXPECT_EQ(static_cast<std::uint8_t*>(locked.bits)[0], 0x7F) << "managed contents survive a reset";
    managed->unlockRect(0);
}

// A live default-pool object blocks the reset, and the refused attempt leaves the device waiting
// in DeviceNotReset. Dropping the last reference is enough for the same call to succeed, with no
// second loss or allowReset() needed.
TEST_F(RecordingDeviceTest, ResetWithLiveDefaultPoolTextureAnswersInvalidCall)
{
    Ref<Texture> target;
    ASSERT_EQ(device->createTexture(256, 256, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
    device->loseDevice();
    device->allowReset();
    EXPECT_EQ(device->reset(params), Result::InvalidCall);
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);
    target.reset();
    EXPECT_EQ(device->reset(params), Result::Ok);
    EXPECT_EQ(device->testCooperativeLevel(), Result::Ok);
}

// The device was never lost here, yet the refused reset itself moves it to DeviceNotReset. A
// caller has to release its default-pool objects and reset again before the device answers Ok.
TEST_F(RecordingDeviceTest, ResetOfAHealthyDeviceAlsoRefusesLiveDefaultPoolObjects)
{
    Ref<VertexBuffer> vb = quadVertices(Pool::Default);
    EXPECT_EQ(device->reset(params), Result::InvalidCall);
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);
    vb.reset();
    EXPECT_EQ(device->reset(params), Result::Ok);
}

TEST_F(RecordingDeviceTest, QueriesAnswerDefaultsAndWhatWasSet)
{
    struct Case {
        RenderState state;
        std::uint32_t initial;
    };
    // Values are the raw integers the getter returns. FogEnd, for example, starts at 1.0f, whose
    // bits are 0x3F800000.
    const Case cases[] = {{RenderState::ZEnable, 1}, {RenderState::CullMode, 3}, {RenderState::SrcBlend, 2},
                          {RenderState::DestBlend, 1}, {RenderState::FogEnd, 0x3F800000}, {RenderState::ColorWriteEnable, 15},
                          {RenderState::Lighting, 1}, {RenderState::AmbientMaterialSource, 0}};
    for (const Case& c : cases) {
        // No expected default equals this start value, so a getter that answers Ok without writing
        // its output is caught.
        std::uint32_t value = 0xDEAD;
        EXPECT_EQ(device->getRenderState(c.state, value), Result::Ok);
        EXPECT_EQ(value, c.initial) << static_cast<int>(c.state);
    }
    // Stage defaults depend on the stage number: stage 0 modulates, stage 1 is disabled, and the
    // texture coordinate index equals the stage, so stage 3 reads 3.
    std::uint32_t value = 0;
    device->getTextureStageState(0, TextureStageState::ColorOp, value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(TextureOp::Modulate));
    device->getTextureStageState(1, TextureStageState::ColorOp, value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(TextureOp::Disable));
    device->getTextureStageState(3, TextureStageState::TexCoordIndex, value);
    EXPECT_EQ(value, 3u);
    device->getSamplerState(5, SamplerState::MagFilter, value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(TextureFilter::Point));

    device->setSamplerState(5, SamplerState::MagFilter, 2);
    device->getSamplerState(5, SamplerState::MagFilter, value);
    EXPECT_EQ(value, 2u);
    // Indices count from 0, so sampler 16 is one past the sixteen samplers and stage 8 one past
    // the eight stages. The render state number 1 names no state and is refused too.
    EXPECT_EQ(device->setSamplerState(16, SamplerState::MagFilter, 2), Result::InvalidCall);
    EXPECT_EQ(device->setTextureStageState(8, TextureStageState::ColorOp, 1), Result::InvalidCall);
    EXPECT_EQ(device->setRenderState(static_cast<RenderState>(1), 0), Result::InvalidCall);

    // Setting a light defines it without switching it on. The flag starts as true so that the
    // false must come from the device, and light 4, which was never set, is an error rather than a
    // default light.
    Light light;
    light.range = 2000.0f;
    device->setLight(3, light);
    Light back;
    ASSERT_EQ(device->getLight(3, back), Result::Ok);
    EXPECT_EQ(back.range, 2000.0f);
    bool enabled = true;
    EXPECT_EQ(device->getLightEnable(3, enabled), Result::Ok);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(device->getLight(4, back), Result::InvalidCall);

    // A transform that was never set reads as identity, while a number that is no transform slot
    // is refused.
    Matrix m;
    device->getTransform(TransformSlot::Texture3, m);
    EXPECT_EQ(m, Matrix::identity());
    EXPECT_EQ(device->setTransform(static_cast<TransformSlot>(4), m), Result::InvalidCall);
}

// Covers buffer ranges, the pairing of lock and unlock, and the pool and block rules of textures.
// The calls build on each other: each refused lock leaves the earlier lock state as it was, so the
// following unlock still answers for the first lock.
TEST_F(RecordingDeviceTest, LocksFollowPoolUsageAndRangeRules)
{
    Ref<VertexBuffer> dynamicVb;
    ASSERT_EQ(device->createVertexBuffer(64, usage::Dynamic | usage::WriteOnly, 0, Pool::Default, dynamicVb), Result::Ok);
    void* data = nullptr;
    // Bytes 60 to 67 are asked for, but the buffer ends at 64.
    EXPECT_EQ(dynamicVb->lock(60, 8, data, 0), Result::InvalidCall) << "beyond the end";
    ASSERT_EQ(dynamicVb->lock(0, 0, data, lock::NoOverwrite), Result::Ok);
    std::memset(data, 0x11, 64);
    EXPECT_EQ(dynamicVb->lock(0, 0, data, 0), Result::InvalidCall) << "locked twice";
    ASSERT_EQ(dynamicVb->unlock(), Result::Ok);
    EXPECT_EQ(dynamicVb->unlock(), Result::InvalidCall);
    ASSERT_EQ(dynamicVb->lock(0, 0, data, lock::Discard), Result::Ok);
    EXPECT_NE(static_cast<std::uint8_t*>(data)[0], 0x11) << "discarded contents are not kept";
    dynamicVb->unlock();

    Ref<Texture> staticDefault;
    ASSERT_EQ(device->createTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Default, staticDefault), Result::Ok);
    LockedRect locked;
    // A default-pool texture created without the dynamic usage cannot be locked at all.
    EXPECT_EQ(staticDefault->lockRect(0, locked, nullptr, 0), Result::InvalidCall);

    Ref<Texture> dxt;
    ASSERT_EQ(device->createTexture(16, 16, 0, 0, Format::DXT5, Pool::Managed, dxt), Result::Ok);
    // Asking for 0 levels gives the full chain: 16, 8, 4, 2 and 1 make five.
    EXPECT_EQ(dxt->levelCount(), 5u);
    // Compressed blocks are 4 by 4 pixels. The left edge at 2 falls inside a block, although the
    // other edges lie on multiples of 4.
    const Rect split{2, 0, 8, 4};
    EXPECT_EQ(dxt->lockRect(0, locked, &split, 0), Result::InvalidCall) << "a rectangle must not split blocks";
    ASSERT_EQ(dxt->lockRect(0, locked, nullptr, 0), Result::Ok);
    // The pitch counts a row of blocks and not a row of pixels: 16 / 4 = 4 blocks of 16 bytes give
    // 64.
    EXPECT_EQ(locked.pitch, 4 * 16);
    EXPECT_EQ(dxt->lockRect(0, locked, nullptr, 0), Result::InvalidCall);
    EXPECT_EQ(dxt->unlockRect(0), Result::Ok);
}

// Whatever was written before a discard, in any ranges, none of it is seen after it: every
// byte reads as it does after a fresh buffer's first discard.
TEST_F(RecordingDeviceTest, ADiscardForgetsEveryByteWrittenBeforeIt)
{
    // A size of 0 reaches from the offset to the end of the buffer, so offset 200 with size 0
    // covers the last 56 of the 256 bytes.
    struct Write {
        std::uint32_t offset, size, flags;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        Write discard;
    };
    // The final discard often names a range that misses the earlier writes. In the second case
    // bytes 16 to 47 and 200 to 255 are written, but the discard asks only for 100 to 119; the
    // written bytes must be forgotten all the same.
    const Case cases[] = {
        {"the whole buffer", {{0, 0, lock::Discard}}, {0, 0, lock::Discard}},
        {"two ranges apart", {{16, 32, lock::NoOverwrite}, {200, 0, lock::NoOverwrite}}, {100, 20, lock::Discard}},
        {"a range after an earlier discard", {{64, 32, lock::Discard}, {100, 8, 0}}, {0, 16, lock::Discard}},
        {"a range of a discard before", {{0, 16, lock::Discard}, {240, 16, lock::Discard}}, {128, 8, lock::Discard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<VertexBuffer> vb;
        ASSERT_EQ(device->createVertexBuffer(256, usage::Dynamic | usage::WriteOnly, 0, Pool::Default, vb), Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(vb->lock(0, 0, data, lock::Discard), Result::Ok);
        // The byte a discard leaves behind is read from the device and not written into the test,
        // so the filling may change without breaking it.
        const std::uint8_t fill = static_cast<std::uint8_t*>(data)[0];
        vb->unlock();
        for (const Write& w : c.writes) {
            ASSERT_EQ(vb->lock(w.offset, w.size, data, w.flags), Result::Ok);
            // Mirrors the lock's reading of size 0; passing 0 straight to memset would write
            // nothing and leave the case without effect.
            std::memset(data, 0x11, w.size ? w.size : 256 - w.offset);
            vb->unlock();
        }
        ASSERT_EQ(vb->lock(c.discard.offset, c.discard.size, data, c.discard.flags), Result::Ok);
        vb->unlock();
        // Locks the whole buffer without flags, which shows the present contents and does not
        // discard again. All 256 bytes must equal the filling, inside and outside the discarded
        // range.
        ASSERT_EQ(vb->lock(0, 0, data, 0), Result::Ok);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        EXPECT_EQ(std::count(bytes, bytes + 256, fill), 256);
        vb->unlock();
    }
}

// Each call departs from a valid one in a single respect: the width, a render target or dynamic
// usage in the managed pool, a sixth level for a 16-pixel texture that has five, an unsupported
// format, and a colour format for indices. The references must still be null after all the
// refusals.
TEST_F(RecordingDeviceTest, CreationRefusesWhatTheCardCannotDo)
{
    Ref<Texture> tex;
    EXPECT_EQ(device->createTexture(4096, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, tex), Result::InvalidCall);
    EXPECT_EQ(device->createTexture(16, 16, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Managed, tex), Result::InvalidCall);
    EXPECT_EQ(device->createTexture(16, 16, 1, usage::Dynamic, Format::A8R8G8B8, Pool::Managed, tex), Result::InvalidCall);
    EXPECT_EQ(device->createTexture(16, 16, 6, 0, Format::A8R8G8B8, Pool::Managed, tex), Result::InvalidCall);
    EXPECT_EQ(device->createTexture(16, 16, 1, 0, Format::A2W10V10U10, Pool::Managed, tex), Result::InvalidCall);
    Ref<IndexBuffer> ib;
    EXPECT_EQ(device->createIndexBuffer(12, 0, Format::A8R8G8B8, Pool::Managed, ib), Result::InvalidCall);
    EXPECT_EQ(tex, nullptr);
    EXPECT_EQ(ib, nullptr);
}

// An injected failure lasts for a given number of calls and then wears off by itself. The three
// sizes differ so that the width of 16 read later proves the surface belongs to the third,
// successful creation.
TEST_F(RecordingDeviceTest, InjectedFaultsAnswerTheChosenCodes)
{
    Ref<Texture> tex;
    device->failCreations(Result::OutOfVideoMemory, 2);
    EXPECT_EQ(device->createTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed, tex), Result::OutOfVideoMemory);
    EXPECT_EQ(device->createTexture(32, 32, 1, 0, Format::A8R8G8B8, Pool::Managed, tex), Result::OutOfVideoMemory);
    ASSERT_EQ(device->createTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, tex), Result::Ok);

    // The count is spent by the calls that answer WasStillDrawing: two tries fail and the third
    // gets the surface, as a retry loop would see it.
    device->answerStillDrawing(2);
    Surface* level = nullptr;
    EXPECT_EQ(tex->getSurfaceLevel(0, level), Result::WasStillDrawing);
    EXPECT_EQ(tex->getSurfaceLevel(0, level), Result::WasStillDrawing);
    ASSERT_EQ(tex->getSurfaceLevel(0, level), Result::Ok);
    EXPECT_EQ(level->desc().width, 16u);

    // Injection covers vertex buffers as well as textures, and can be armed again once an earlier
    // count is used up.
    device->failCreations(Result::OutOfMemory);
    Ref<VertexBuffer> vb;
    EXPECT_EQ(device->createVertexBuffer(64, 0, 0, Pool::Managed, vb), Result::OutOfMemory);
}

// Has a suite name of its own because GoogleTest does not allow TEST and TEST_F in the same suite.
// The objects are declared so that the textures are destroyed before the device, and the device
// before the factory.
TEST(RecordingDeviceMemoryTest, DefaultPoolObjectsSpendVideoMemory)
{
    AdapterDescription small = AdapterDescription::shaderModel2Card();
    small.videoMemory = 1u << 20;
    RecordingFactory factory({small});
    PresentParameters params = RecordingFixture::windowedParameters();
    // Without an automatic depth buffer the expected figures depend on the textures alone.
    params.enableAutoDepthStencil = false;
    std::unique_ptr<Device> device;
    ASSERT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params, device),
              Result::Ok);
    EXPECT_EQ(device->getAvailableTextureMem(), 1u << 20) << "the back buffer is not counted";
    std::vector<Ref<Texture>> targets(5);
    // Each target takes 256 * 256 * 4 = 262144 bytes, so four of them use up the 1048576 bytes
    // exactly and even a 16 by 16 texture no longer fits.
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_EQ(device->createTexture(256, 256, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default, targets[i]),
                  Result::Ok);
    EXPECT_EQ(device->createTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Default, targets[4]), Result::OutOfVideoMemory);
    EXPECT_EQ(device->createTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, targets[4]), Result::Ok)
        << "managed objects are not bound by video memory";
    targets[0].reset();
    EXPECT_EQ(device->getAvailableTextureMem(), 256u * 256 * 4);
}

// Three clears go on top of each other, each smaller than the last: the full target, a 100 by 100
// corner viewport, and a rectangle inside it. The samples at x 699 and 700 on row 500 straddle the
// viewport's left edge.
TEST_F(RecordingDeviceTest, ClearFillsTheViewportOfTheTargetInMemory)
{
    ASSERT_EQ(device->clear({}, clearflag::Target, 0xFF102030, 1.0f, 0), Result::Ok);
    const Viewport corner{700, 500, 100, 100, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(corner), Result::Ok);
    ASSERT_EQ(device->clear({}, clearflag::Target, 0xFFFFFFFF, 1.0f, 0), Result::Ok);
    // Clear rectangles are in target coordinates, not relative to the viewport; the sample at
    // (755, 555) lies inside this one.
    const Rect inside{750, 550, 760, 560};
    ASSERT_EQ(device->clear({&inside, 1}, clearflag::Target, 0xFF00FF00, 1.0f, 0), Result::Ok);
    const std::vector<std::uint32_t> pixels = backBufferPixels();
    EXPECT_EQ(pixels[0], 0xFF102030u);
    EXPECT_EQ(pixels[699 + 500 * 800], 0xFF102030u);
    EXPECT_EQ(pixels[700 + 500 * 800], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[755 + 555 * 800], 0xFF00FF00u);
    // 700 + 101 is 801, one pixel beyond the 800-pixel target. The viewport set before, at 700 +
    // 100, just fits.
    EXPECT_EQ(device->setViewport(Viewport{700, 500, 101, 100, 0.0f, 1.0f}), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, StretchRectCopiesTheBackBufferIntoATarget)
{
    // One flat colour makes the filtered result independent of position, so any pixel will do for
    // the check. The zero top byte lets the test see that the copy fills alpha in.
    device->clear({}, clearflag::Target, 0x00405060, 1.0f, 0);
    Ref<Texture> down;
    ASSERT_EQ(device->createTexture(400, 300, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default, down), Result::Ok);
    Surface* back = nullptr;
    Surface* level = nullptr;
    device->getBackBuffer(0, 0, back);
    down->getSurfaceLevel(0, level);
    ASSERT_EQ(device->stretchRect(back, nullptr, level, nullptr, TextureFilter::Linear), Result::Ok);
    // A default-pool render target is not read through a lock here; the cast reaches the recording
    // texture's own memory. The row offset uses its pitch, and the sample is pixel (77, 123).
    const auto* memory = dynamic_cast<RecordingTexture*>(down.get())->levelMemory(0);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, memory->bytes().data() + 123 * memory->pitch() + 4 * 77, 4);
    EXPECT_EQ(pixel, 0xFF405060u) << "an X8R8G8B8 source gives opaque alpha";

    Ref<Texture> managed;
    ASSERT_EQ(device->createTexture(400, 300, 1, 0, Format::A8R8G8B8, Pool::Managed, managed), Result::Ok);
    managed->getSurfaceLevel(0, level);
    EXPECT_EQ(device->stretchRect(back, nullptr, level, nullptr, TextureFilter::None), Result::InvalidCall);
}

// Bindings stay in place from call to call, so each refusal changes one thing from a draw that
// would work. Inside the scene, valid draws come first to show that the bindings are good.
TEST_F(RecordingDeviceTest, DrawsCheckScenesBindingsAndRanges)
{
    Ref<VertexDeclaration> decl;
    device->createVertexDeclaration(kLayout, decl);
    auto vb = quadVertices();
    auto good = quadIndices(3);
    auto bad = quadIndices(4);
    device->setVertexDeclaration(decl.get());
    device->setStreamSource(0, vb.get(), 0, sizeof(Vertex));
    device->setIndices(good.get());
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::InvalidCall) << "outside a scene";
    device->beginScene();
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
    // A strip of two triangles needs four vertices. Starting at 1 it would read vertices 1 to 4,
    // but the last one is 3.
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 1, 2), Result::InvalidCall) << "past the buffer";
    // 0x55555556 triangles need 0x100000002 vertices, which would wrap to 2 in 32 bits and seem to
    // fit the buffer.
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 0x55555556), Result::InvalidCall)
        << "a vertex count past 32 bits does not wrap round to a small one";
    // With a stride of 16 the start lies at byte 0x7FFFFFFF0, which does not fit in 32 bits
    // either.
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::PointList, 0x7FFFFFFF, 1), Result::InvalidCall)
        << "an offset whose byte position passes 32 bits";
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 2), Result::InvalidCall)
        << "index 3 lies outside the announced vertex range";
    device->setIndices(bad.get());
    // Five announced vertices do cover index 4, so this draw passes the check that stopped the one
    // before. It is refused because the buffer holds only 64 / 16 = 4 vertices.
    EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 5, 0, 2), Result::InvalidCall);
    void* data = nullptr;
    vb->lock(0, 0, data, 0);
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::InvalidCall) << "a locked buffer";
    vb->unlock();
    device->setStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::InvalidCall) << "no stream bound";
    device->endScene();
    // The scene is already closed, so a second end has nothing to match.
    EXPECT_EQ(device->endScene(), Result::InvalidCall);
}

// Each channel gets a different ramp, so that swapped channels or a skipped ramp would show. The
// ramp must affect only what is presented, and the back buffer is read again at the end to prove
// it.
TEST_F(RecordingDeviceTest, PresentedFramesPassTheGammaRamp)
{
    GammaRamp inverse;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits, as 255 * 257 = 65535, and the
        // high byte remains the 8-bit value.
        inverse.red[i] = static_cast<std::uint16_t>((255 - i) * 257);
        inverse.green[i] = static_cast<std::uint16_t>(i * 257);
        inverse.blue[i] = static_cast<std::uint16_t>(128 * 257);
    }
    device->setGammaRamp(0, 0, inverse);
    ASSERT_EQ(device->clear({}, clearflag::Target, 0xFF4080C0, 1.0f, 0), Result::Ok);
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    Ref<Surface> front;
    ASSERT_EQ(device->createOffscreenPlainSurface(800, 600, Format::X8R8G8B8, Pool::SystemMem, front), Result::Ok);
    ASSERT_EQ(device->getFrontBufferData(0, front.get()), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(front->lockRect(locked, nullptr, lock::ReadOnly), Result::Ok);
    std::uint32_t shown = 0;
    std::memcpy(&shown, static_cast<const std::uint8_t*>(locked.bits) + 5 * locked.pitch + 5 * 4, 4);
    front->unlockRect();
    // Red 0x40 is 64, inverted to 191 or 0xBF; green 0x80 stays; blue is 128 or 0x80 whatever went
    // in. The mask drops the top byte, which carries no colour in this format.
    EXPECT_EQ(shown & 0xFFFFFF, 0xBF8080u) << std::hex << shown;
    EXPECT_EQ(backBufferPixels()[5 * 800 + 5] & 0xFFFFFF, 0x4080C0u) << "the back buffer keeps its values";
}

// Size, format and pool are the same for both destinations, so only the way the surface was
// created decides: a plain surface is refused and a render target accepted.
TEST_F(RecordingDeviceTest, StretchWritesOnlyIntoRenderTargets)
{
    Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, back), Result::Ok);
    Ref<Surface> plain;
    ASSERT_EQ(device->createOffscreenPlainSurface(800, 600, Format::X8R8G8B8, Pool::Default, plain), Result::Ok);
    EXPECT_EQ(device->stretchRect(back, nullptr, plain.get(), nullptr, TextureFilter::None), Result::InvalidCall);
    Ref<Surface> target;
    ASSERT_EQ(device->createRenderTarget(800, 600, Format::X8R8G8B8, MultisampleType::None, 0, false, target), Result::Ok);
    EXPECT_EQ(device->stretchRect(back, nullptr, target.get(), nullptr, TextureFilter::None), Result::Ok);
}

// Binding a target replaces the viewport with the target's full size, so a caller wanting a
// smaller one has to set it afterwards.
TEST_F(RecordingDeviceTest, RenderTargetSwitchSetsTheViewportToTheTarget)
{
    Ref<Surface> target;
    ASSERT_EQ(device->createRenderTarget(256, 128, Format::A8R8G8B8, MultisampleType::None, 0, false, target), Result::Ok);
    ASSERT_EQ(device->setRenderTarget(0, target.get()), Result::Ok);
    Viewport v;
    device->getViewport(v);
    EXPECT_EQ(v.width, 256u);
    EXPECT_EQ(v.height, 128u);
    // Target 0 may not be unbound. The refused call must leave the earlier target in place, while
    // index 1, where nothing was bound, answers NotFound.
    EXPECT_EQ(device->setRenderTarget(0, nullptr), Result::InvalidCall);
    Surface* current = nullptr;
    ASSERT_EQ(device->getRenderTarget(0, current), Result::Ok);
    EXPECT_EQ(current, target.get());
    EXPECT_EQ(device->getRenderTarget(1, current), Result::NotFound);
}

} // namespace
} // namespace qm::gfx::test
