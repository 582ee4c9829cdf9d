/*
 * Checks how the render device picks an adapter, creates its device, starts and presents frames
 * and recovers from loss. The recording backend takes the place of a real card, so results are
 * judged by its transcript, the captured log and the device's state. In the loss tests a check or
 * a frame first notices the loss, and a later check releases, re-creates and restores. If that
 * creation fails, the next check tries the safe row, and if that fails too the device ends in the
 * failed state. The handlers write into an event list, which proves the order of the steps.
 */
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"
#include "render/RenderDevice.h"
#include "support/LogCapture.h"
#include "render/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

using test::LogCapture;
using test::RecordingRenderer;

bool logged(const LogCapture& log, const std::string& text)
{
    // Held in a local so that both iterators below come from the same container.
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

size_t countLogged(const LogCapture& log, const std::string& text)
{
    const auto texts = log.texts();
    return size_t(std::count(texts.begin(), texts.end(), text));
}

VideoSettings fullScreen(int32_t width, int32_t height)
{
    VideoSettings row;
    row.res_width = width;
    row.res_height = height;
    return row;
}

gfx::AdapterDescription cardWithDesktop(uint32_t hz)
{
    gfx::AdapterDescription a = gfx::AdapterDescription::shaderModel2Card();
    a.desktopMode.refreshRate = hz;
    return a;
}

struct ViewportCase {
    uint32_t width, height;
    gfx::Viewport expected;
};

TEST(RenderDevice, ViewportIsFittedToFiveByFour)
{
    // The larger side is cut to 5:4 and the rest is split evenly, with fractions dropped at the
    // end. For 1680x1050 the width is 1050 * 5 / 4 = 1312.5, stored as 1312, and the offset is
    // (1680 - 1312.5) / 2 = 183.75, stored as 183; halving after the rounding would give 184.
    // 1024x1024 loses height instead: 819.2 becomes 819.
    const ViewportCase cases[] = {
        {1680, 1050, {183, 0, 1312, 1050}}, {1024, 768, {32, 0, 960, 768}},   {1280, 1024, {0, 0, 1280, 1024}},
        {1024, 1024, {0, 102, 1024, 819}},  {800, 600, {25, 0, 750, 600}},    {1920, 1080, {285, 0, 1350, 1080}},
    };
    for (const ViewportCase& c : cases) {
        const gfx::Viewport v = RenderDevice::fitViewportToAspect(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(RenderDevice, GammaRampFollowsTheExponentRule)
{
    RecordingRenderer r;
    r.device->buildGammaRamp(0.0f);
    const gfx::GammaRamp& g = r.device->gammaRamp();
    // At 0 the exponent is 1 and the ramp is a straight line: entry i holds i * 257, so 64 gives
    // 16448 and 255 gives 65535.
    EXPECT_EQ(g.red[64], 16448);
    EXPECT_EQ(g.green[128], 32896);
    EXPECT_EQ(g.blue[255], 65535);
    EXPECT_EQ(g.red[0], 0);
    r.device->buildGammaRamp(-0.5f);
    // The values fit an exponent of 1 - 2 * setting, which is 2 at -0.5: (64 / 255) squared times
    // 65535 is 4128.1, stored as 4128. Entry 128 gives 16512.5 and is stored as 16512, so the
    // fraction is dropped.
    EXPECT_EQ(g.red[64], 4128);
    EXPECT_EQ(g.red[128], 16512);
    // The exponent never drops below 0.1.
    r.device->buildGammaRamp(1.0f);
    // Copied by value because g refers to the device's own ramp, which the next build overwrites.
    // A setting of 0.45 gives exactly the limit of 0.1.
    const uint16_t bright = g.red[64];
    r.device->buildGammaRamp(0.45f);
    EXPECT_EQ(g.red[64], bright);
}

TEST(RenderDevice, EveryFrameClearsToBlackFitsTheViewportAndLoadsTheRamp)
{
    RecordingRenderer r;
    ASSERT_TRUE(r.start(fullScreen(1680, 1050)));
    for (int frame = 0; frame < 2; ++frame) {
        r.mark();
        ASSERT_TRUE(r.device->beginFrame());
        ASSERT_TRUE(r.device->endSceneAndPresent());
        const auto calls = r.calls({"beginScene", "setViewport", "clear", "setGammaRamp", "endScene", "present"});
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[0], "beginScene() -> OK");
        EXPECT_EQ(calls[1], "setViewport({0 0 1680x1050 z=0..1}) -> OK");
        EXPECT_EQ(calls[2], "clear([], 0x00000003, 0x00000000, 1, 0) -> OK");
        EXPECT_EQ(calls[3], "setViewport({183 0 1312x1050 z=0..1}) -> OK");
        // The four red samples equal the straight ramp's entries 0, 64, 128 and 255 in the test
        // above. The comparison stops there, so the rest of the line may differ.
        EXPECT_EQ(calls[4].rfind("setGammaRamp(0, 1, {r=[0 16448 32896 65535]", 0), 0u) << calls[4];
        EXPECT_EQ(calls[5], "endScene() -> OK");
        EXPECT_EQ(calls[6], "present(null, null) -> OK");
    }
}

TEST(RenderDevice, ScreenLineDescribesThePresentation)
{
    LogCapture log;
    RecordingRenderer r;
    VideoSettings row = fullScreen(1024, 768);
    ASSERT_TRUE(r.start(row));
    EXPECT_TRUE(logged(log, "Screen [22][75](2)+[1] (AA [0][0]) 1024x768, 60 Hz, 32bit"));
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);

    // "8x" on a card that lists three multisample types takes the third; "16" takes the first depth format.
    row.aa = 3;
    row.bits = 0;
    // start can be called again on the same renderer: it connects anew, replaces the current row
    // and creates another device.
    ASSERT_TRUE(r.start(row));
    EXPECT_TRUE(logged(log, "Screen [22][80](2)+[1] (AA [4][1]) 1024x768, 60 Hz, 16bit"));
}

TEST(RenderDevice, WindowModeTakesTheDesktopModeAndPresentsTheBackBufferRectangle)
{
    LogCapture log;
    RecordingRenderer r;
    VideoSettings row = fullScreen(640, 480);
    row.windowMode = true;
    ASSERT_TRUE(r.start(row));
    // The row's 640x480 is not used: the back buffer takes the desktop's 1280x1024. The rate is 0
    // because Direct3D 9 accepts no full-screen refresh rate for a windowed device.
    EXPECT_TRUE(logged(log, "Screen [22][75](1)+[1] (AA [0][0]) 1280x1024, 0 Hz, 32bit, Window mode"));
    r.mark();
    ASSERT_TRUE(r.device->beginFrame());
    ASSERT_TRUE(r.device->endSceneAndPresent());
    // In window mode the present names its source rectangle, whereas a full-screen present passes
    // null for it.
    EXPECT_EQ(r.calls({"present"}), std::vector<std::string>{"present({0 0 1280 1024}, null) -> OK"});
}

TEST(RenderDevice, RefreshRateFollowsTheDesktopUpTo85Hz)
{
    {
        LogCapture log;
        // 100 Hz is above the limit of 85, so the rate falls back to 60 and the log says so; the
        // 75 Hz desktop below is taken over unchanged.
        RecordingRenderer r({cardWithDesktop(100)});
        ASSERT_TRUE(r.start(fullScreen(1024, 768)));
        EXPECT_TRUE(logged(log, "Use user frequency aim [60]"));
        EXPECT_EQ(r.device->presentParameters().fullScreenRefreshRateInHz, 60u);
    }
    {
        LogCapture log;
        RecordingRenderer r({cardWithDesktop(75)});
        ASSERT_TRUE(r.start(fullScreen(1024, 768)));
        EXPECT_FALSE(logged(log, "Use user frequency aim [60]"));
        EXPECT_EQ(r.device->presentParameters().fullScreenRefreshRateInHz, 75u);
    }
}

TEST(RenderDevice, CardClassComesFromTheModelNumberAndVendor)
{
    // The same number 9600 gives 1 with the vendor word before it and 0 without it. The vendor
    // word may be in lower case, and a short number such as the 12 before 9700 is passed over. A
    // name without a number gets 2, and so do the five-digit 12345 and 0000, so a card that cannot
    // be placed counts in the highest class listed here.
    const std::pair<const char*, int32_t> cases[] = {
        {"ATI Radeon 9600", 1},        {"Radeon 9600", 0},          {"NVIDIA GeForce 6800", 2},
        {"Some card", 2},              {"ATI Radeon 8500", 0},      {"ATI Radeon 9850", 2},
        {"NVIDIA GeForce FX 5200", 1}, {"NVIDIA GeForce 4600", 0},  {"card 12345", 2},
        {"card 0000", 2},              {"ati 12 9700", 1},
    };
    for (const auto& [description, expected] : cases)
        EXPECT_EQ(RenderDevice::cardClass(description), expected) << description;
}

TEST(RenderDevice, ErrorTextsAndTheUnknownOne)
{
    EXPECT_STREQ(d3dErrorText(gfx::Result::DeviceLost),
                 "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible");
    EXPECT_STREQ(d3dErrorText(gfx::Result::Fail), "An undetermined error occurred inside the Direct3D subsystem");
    EXPECT_STREQ(d3dErrorText(gfx::Result::InvalidCall),
                 "The method call is invalid. For example, a method's parameter may have an invalid value");
    // A result without a text of its own, success included, gets this fixed answer, so the text
    // can be logged without a test for null.
    EXPECT_STREQ(d3dErrorText(gfx::Result::WasStillDrawing), "Unknown Error");
    EXPECT_STREQ(d3dErrorText(gfx::Result::Ok), "Unknown Error");
}

TEST(RenderDevice, EveryKnownResultHasItsOwnText)
{
    const gfx::Result known[] = {
        gfx::Result::Fail, gfx::Result::OutOfMemory, gfx::Result::InvalidArg, gfx::Result::OutOfVideoMemory,
        gfx::Result::WrongTextureFormat, gfx::Result::UnsupportedColorOperation, gfx::Result::UnsupportedColorArg,
        gfx::Result::UnsupportedAlphaOperation, gfx::Result::UnsupportedAlphaArg, gfx::Result::TooManyOperations,
        gfx::Result::ConflictingTextureFilter, gfx::Result::UnsupportedFactorValue,
        gfx::Result::ConflictingRenderState, gfx::Result::UnsupportedTextureFilter,
        gfx::Result::ConflictingTexturePalette, gfx::Result::DriverInternalError, gfx::Result::NotFound,
        gfx::Result::MoreData, gfx::Result::DeviceLost, gfx::Result::DeviceNotReset, gfx::Result::NotAvailable,
        gfx::Result::InvalidDevice, gfx::Result::InvalidCall};
    // Stored as std::string so that the comparisons below look at the characters and not at the
    // addresses of the literals.
    std::vector<std::string> texts;
    for (gfx::Result r : known)
        texts.push_back(d3dErrorText(r));
    // unique removes neighbouring duplicates only, so the texts are sorted first. When none
    // repeat, it returns the end and leaves the list unchanged, and the count below still sees
    // every text.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unknown Error"), 0);
}

// Answers like the recording factory, except that the reference device's caps come back as
// garbage with NOTAVAILABLE and the software device's as out of video memory.
class UnhelpfulFactory : public gfx::DeviceFactory {
public:
    uint32_t getAdapterCount() override { return inner.getAdapterCount(); }
    gfx::Result getAdapterIdentifier(uint32_t a, uint32_t f, gfx::AdapterIdentifier& out) override
    {
        return inner.getAdapterIdentifier(a, f, out);
    }
    uint32_t getAdapterModeCount(uint32_t a, gfx::Format f) override { return inner.getAdapterModeCount(a, f); }
    gfx::Result enumAdapterModes(uint32_t a, gfx::Format f, uint32_t i, gfx::DisplayMode& out) override
    {
        return inner.enumAdapterModes(a, f, i, out);
    }
    gfx::Result getAdapterDisplayMode(uint32_t a, gfx::DisplayMode& out) override
    {
        return inner.getAdapterDisplayMode(a, out);
    }
    gfx::Result getDeviceCaps(uint32_t adapter, gfx::DeviceType type, gfx::Caps& out) override
    {
        if (type == gfx::DeviceType::Ref) {
            // The caps are filled in although the call fails, so that code which kept them after
            // NotAvailable would show up: the test below expects zeros in their place.
            out.vertexShaderVersion = gfx::vertexShaderVersion(3, 0);
            out.pixelShaderVersion = gfx::pixelShaderVersion(3, 0);
            out.devCaps = 0xFFFFFFFFu;
            return gfx::Result::NotAvailable;
        }
        if (type == gfx::DeviceType::Sw)
            return gfx::Result::OutOfVideoMemory;
        return inner.getDeviceCaps(adapter, type, out);
    }
    gfx::Result checkDeviceType(uint32_t a, gfx::DeviceType t, gfx::Format af, gfx::Format bf, bool w) override
    {
        return inner.checkDeviceType(a, t, af, bf, w);
    }
    gfx::Result checkDeviceFormat(uint32_t a, gfx::DeviceType t, gfx::Format af, uint32_t u, gfx::ResourceType r,
                                  gfx::Format f) override
    {
        return inner.checkDeviceFormat(a, t, af, u, r, f);
    }
    gfx::Result checkDeviceMultiSampleType(uint32_t a, gfx::DeviceType t, gfx::Format f, bool w,
                                           gfx::MultisampleType m, uint32_t* q) override
    {
        return inner.checkDeviceMultiSampleType(a, t, f, w, m, q);
    }
    gfx::Result checkDepthStencilMatch(uint32_t a, gfx::DeviceType t, gfx::Format af, gfx::Format rf,
                                       gfx::Format df) override
    {
        return inner.checkDepthStencilMatch(a, t, af, rf, df);
    }
    gfx::Result createDevice(uint32_t a, gfx::DeviceType t, void* w, uint32_t b, gfx::PresentParameters& p,
                             std::unique_ptr<gfx::Device>& out) override
    {
        return inner.createDevice(a, t, w, b, p, out);
    }

    gfx::RecordingFactory inner;
};

TEST(RenderDevice, CapsFailuresGiveUncheckedOrUnusableDeviceTypes)
{
    LogCapture log;
    RenderDevice device(std::make_unique<UnhelpfulFactory>());
    ASSERT_TRUE(device.connect());
    const AdapterInfo& adapter = device.enumeration().adapters[0];
    // Entry 1 is the reference device. NotAvailable wipes the garbage the factory wrote but keeps
    // the device type, which still gets its combinations.
    EXPECT_EQ(adapter.devices[1].caps.vertexShaderVersion, 0u);
    EXPECT_EQ(adapter.devices[1].caps.devCaps, 0u);
    EXPECT_FALSE(adapter.devices[1].combinations.empty());
    // Entry 2 is the software device. Another failure than NotAvailable leaves it unusable:
    // adapter stays -1 and there are no combinations to choose from.
    EXPECT_EQ(adapter.devices[2].adapter, -1);
    EXPECT_TRUE(adapter.devices[2].combinations.empty());
    EXPECT_TRUE(logged(log, "Can't get device(0,3) [SW] caps: Microsoft\xAE Direct3D\xAE does not have "
                            "enough display memory to perform the operation"));
}

TEST(RenderDevice, SecondAdapterEntriesAreNumbered)
{
    RecordingRenderer r({gfx::AdapterDescription::shaderModel2Card(), gfx::AdapterDescription::shaderModel2Card()});
    ASSERT_TRUE(r.device->connect());
    const auto& list = r.device->resolutions();
    // Two equal cards with five resolutions each share one list, so index 5 is the first entry of
    // the second card. Its text counts cards from 1 while the adapter field counts from 0.
    ASSERT_EQ(list.size(), 10u);
    EXPECT_STREQ(list[4].text, "1680x1050");
    EXPECT_STREQ(list[5].text, "2) 640x480");
    EXPECT_EQ(list[5].adapter, 1);
}

TEST(RenderDevice, ConnectsTheShaderModel2CardAndListsItsResolutions)
{
    LogCapture log;
    RecordingRenderer r;
    ASSERT_TRUE(r.device->connect());
    EXPECT_TRUE(logged(log, "Detected desktop frequency 60Hz"));
    EXPECT_TRUE(logged(log, "Find video adapter..."));
    // A missing reference device is logged but does not stop the connection, which goes on to the
    // hardware device.
    EXPECT_TRUE(logged(log, "Can't get device(0,2) [REF] caps: This device does not support the queried technique"));
    EXPECT_TRUE(logged(log, "Detected vs2.0 and ps2.0"));
    EXPECT_TRUE(logged(log, "Found Video accelerator: [Recording Shader Model 2 Adapter 9800]"));
    EXPECT_TRUE(logged(log, "DirectX render device connected to [0:HAL]"));
    EXPECT_FALSE(r.device->fixedPipelineFlag());
    const auto& list = r.device->resolutions();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_STREQ(list[0].text, "640x480");
    EXPECT_STREQ(list[4].text, "1680x1050");
    EXPECT_EQ(r.device->findResolution(1280, 1024), 3);
    EXPECT_EQ(r.device->findResolution(1000, 1000), -1);
}

TEST(RenderDevice, UnavailableDeviceTypesGetUncheckedCombinationsWithZeroedCaps)
{
    RecordingRenderer r;
    ASSERT_TRUE(r.device->connect());
    const DeviceInfo& ref = r.device->enumeration().adapters[0].devices[1];
    EXPECT_EQ(ref.caps.vertexShaderVersion, 0u);
    EXPECT_EQ(ref.caps.devCaps, 0u);
    // A device type with zeroed caps can still have combinations, so a filled list does not prove
    // that the caps query succeeded.
    ASSERT_FALSE(ref.combinations.empty());
    EXPECT_EQ(ref.combinations[0].depthFormats, std::vector<gfx::Format>{gfx::Format::D16});
    EXPECT_EQ(ref.combinations[0].vertexProcessing, (std::vector<int32_t>{2, 0}));
}

TEST(RenderDevice, FixedFunctionCardConnectsToTheFixedPipeline)
{
    LogCapture log;
    RecordingRenderer r({gfx::AdapterDescription::fixedFunctionCard()});
    ASSERT_TRUE(r.device->connect());
    EXPECT_TRUE(logged(log, "Try connect to fixed pipeline"));
    EXPECT_TRUE(logged(log, "DirectX render device connected to FIXED PIPELINE adapter [0:HAL]"));
    EXPECT_TRUE(r.device->isFixedPipeline());
}

TEST(RenderDevice, ConnectFailsWithoutAdaptersOrWithoutTheInterface)
{
    {
        LogCapture log;
        // The empty list is spelled out because the constructor's default argument would supply
        // one card.
        RecordingRenderer r(std::vector<gfx::AdapterDescription>{});
        EXPECT_FALSE(r.device->connect());
        EXPECT_TRUE(logged(log, "Can't find valid video adapters for game render"));
        EXPECT_TRUE(logged(log, "Can't enumerate video adapter modes"));
    }
    {
        LogCapture log;
        RenderDevice device(nullptr);
        // Without a factory the device is in the failed state from its construction, before
        // connect is called.
        EXPECT_EQ(device.state(), RenderDevice::kFailed);
        EXPECT_FALSE(device.connect());
        EXPECT_TRUE(logged(log, "Can't initialize DirectX9"));
    }
}

TEST(RenderDevice, FilterTablesFollowTheCapsAndTheTextureSetting)
{
    RecordingRenderer r;
    VideoSettings row = fullScreen(1024, 768);
    row.texture = 2;
    ASSERT_TRUE(r.start(row));
    EXPECT_EQ(r.device->anisotropy(), 16u);
    EXPECT_EQ(r.device->samplerFilters(0).current, (std::array<uint32_t, 3>{2, 3, 3}));
    EXPECT_EQ(r.device->samplerFilters(13).current, (std::array<uint32_t, 3>{1, 1, 1}));
    EXPECT_EQ(r.device->samplerFilters(14).best, (std::array<uint32_t, 3>{1, 1, 3}));
    EXPECT_EQ(r.device->samplerFilters(6).current, (std::array<uint32_t, 3>{2, 2, 2}));
    // In Direct3D 9's numbering 3 is clamp and 4 is border, so this card gets border wherever
    // clamp is asked for. The fixed-function card below keeps 3.
    EXPECT_EQ(r.device->addressSubstitute(3), 4u);

    RecordingRenderer fixed({gfx::AdapterDescription::fixedFunctionCard()});
    row.texture = 0;
    ASSERT_TRUE(fixed.start(row));
    EXPECT_EQ(fixed.device->samplerFilters(0).current, (std::array<uint32_t, 3>{2, 2, 2}));
    EXPECT_EQ(fixed.device->samplerFilters(0).best, (std::array<uint32_t, 3>{2, 2, 2}));
    // No mirror or border: wrap and the clamp substitute stand in.
    EXPECT_EQ(fixed.device->addressSubstitute(2), 1u);
    EXPECT_EQ(fixed.device->addressSubstitute(3), 3u);
}

// The device loss: the release goes before the old device, the restore after the new one.
struct RenderDeviceLoss : ::testing::Test {
    void SetUp() override
    {
        // The handlers are set before the first creation, so a call made during start would appear
        // in events and break the exact lists the tests compare. The texts also record whether a
        // device existed at that moment.
        r.device->setRecreateHandlers(
            [this] { events.push_back(r.device->hasDevice() ? "release" : "release (no device)"); },
            [this] {
                events.push_back(r.device->hasDevice() ? "restore" : "restore (no device)");
                return true;
            });
        r.device->setQuitRequest([this] { events.push_back("quit"); });
        ASSERT_TRUE(r.start(fullScreen(1024, 768)));
    }

    LogCapture log;
    RecordingRenderer r;
    std::vector<std::string> events;
};

// A device refuses a reset while an object of its default pool exists: the release frees
// them first, the reset keeps the device and the restore makes them again.
TEST_F(RenderDeviceLoss, ResetInPlaceReleasesFirstAndRestoresAfterOnTheSameDevice)
{
    gfx::Ref<gfx::VertexBuffer> buffer;
    ASSERT_TRUE(gfx::succeeded(r.device->device()->createVertexBuffer(64, 0, 0, gfx::Pool::Default, buffer)));
    r.device->setRecreateHandlers(
        [&] {
            events.push_back("release");
            buffer = nullptr;
        },
        [&] {
            events.push_back("restore");
            return true;
        });
    // Remembered so that the check below can prove that the reset kept this device and did not
    // make a new one.
    const gfx::Device* device = r.device->device();
    r.recording().allowReset();
    // After a reset in place the check answers true at once. After a re-creation it answers false,
    // and the caller has to wait for the next check.
    EXPECT_TRUE(r.device->checkDevice());
    EXPECT_EQ(events, (std::vector<std::string>{"release", "restore"}));
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);
    EXPECT_EQ(r.device->device(), device);
    EXPECT_TRUE(r.device->beginFrame());
}

// A reset that fails all the same re-creates the device at the next check, which releases
// again (as the safe row's re-creation does) before it restores.
TEST_F(RenderDeviceLoss, AFailedResetRecreatesTheDevice)
{
    gfx::Ref<gfx::VertexBuffer> kept;
    ASSERT_TRUE(gfx::succeeded(r.device->device()->createVertexBuffer(64, 0, 0, gfx::Pool::Default, kept)));
    r.recording().allowReset();
    // The fixture's release handler only notes its call and leaves kept alive, so the reset is
    // refused. The device is marked lost, and no restore runs because there is nothing usable to
    // restore on.
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kLost);
    EXPECT_EQ(events, (std::vector<std::string>{"release"}));
    kept = nullptr;
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);
    EXPECT_EQ(events, (std::vector<std::string>{"release", "release", "restore"}));
}

TEST_F(RenderDeviceLoss, ResetInPlaceSendsTheCachedStatesAgain)
{
    // Without a renderer to restore, the device gives the cache its defaults itself.
    r.device->setRecreateHandlers({}, {});
    DeviceStateCache cache;
    cache.setDevice(r.device->device());
    r.device->setStateCache(&cache);
    cache.init(false);
    // After this the cache holds the default values as already sent. A cache that was not
    // invalidated by the reset would skip them as unchanged, and the transcript after the mark
    // would lack them.
    ASSERT_TRUE(cache.applyDefaults(false));
    r.recording().allowReset();
    r.mark();
    EXPECT_TRUE(r.device->checkDevice());
    // The reset device is back at its own defaults; the cache must not believe otherwise.
    const auto sent = r.calls({"setRenderState"});
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setRenderState(BLENDFACTOR, 0xFFFFFFFF) -> OK"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "setRenderState(ZFUNC, 4) -> OK"), sent.end());
}

TEST_F(RenderDeviceLoss, LostDeviceIsRecreatedAndRestored)
{
    r.recording().loseDevice();
    EXPECT_FALSE(r.device->beginFrame());
    EXPECT_EQ(r.device->state(), RenderDevice::kLost);
    // The next check re-creates; this call still answers not usable.
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);
    EXPECT_EQ(events, (std::vector<std::string>{"release", "restore"}));
    EXPECT_TRUE(r.device->beginFrame());
    // Row 1 is the one the device was started with, so a re-creation that succeeds at the first
    // attempt keeps the user's settings and does not move to the safe row.
    EXPECT_EQ(r.device->currentRowIndex(), 1);
}

// A release or restore that redraws (a load's progress) checks the device from inside the
// re-creation: the check answers not usable and starts no second re-creation.
TEST_F(RenderDeviceLoss, ChecksDuringTheRecreationDoNotRecreateAgain)
{
    int releases = 0;
    std::vector<bool> answers;
    r.device->setRecreateHandlers(
        [&] {
            // Bounded, so that a re-entered re-creation shows as a count, not a stack overflow.
            if (++releases < 4) {
                answers.push_back(r.device->checkDevice());
                answers.push_back(r.device->beginFrame());
            }
        },
        [&] {
            answers.push_back(r.device->checkDevice());
            answers.push_back(r.device->beginFrame());
            return true;
        });
    r.recording().loseDevice();
    EXPECT_FALSE(r.device->beginFrame());
    r.mark();
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(releases, 1);
    // Two calls come from the release and two from the restore, and all four are refused. A
    // re-entered release would add more answers and raise the count above 1.
    EXPECT_EQ(answers, std::vector<bool>(4, false));
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);
    // Nothing was drawn on the device while it was being made again.
    EXPECT_EQ(r.calls({"beginScene", "clear"}), std::vector<std::string>{});
    EXPECT_TRUE(r.device->beginFrame());
}

TEST_F(RenderDeviceLoss, FailedRecreationFallsBackToTheSafeRow)
{
    r.recording().loseDevice();
    EXPECT_FALSE(r.device->checkDevice());
    // Refuses one creation. The check above has just noticed the loss, so the refused attempt is
    // the re-creation with the normal row, and the safe row is left for the check after it.
    r.factory->failDeviceCreation(gfx::Result::Fail, 1);
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kLostSafe);
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kUsable);
    EXPECT_EQ(r.device->currentRowIndex(), RenderDevice::kSafeRow);
    EXPECT_EQ(r.device->presentParameters().backBufferWidth, 640u);
    // The first release still finds the old device. The failed attempt leaves none, so the second
    // release, before the safe row is tried, must cope without a device. The restore runs once,
    // after the creation that succeeded.
    EXPECT_EQ(events, (std::vector<std::string>{"release", "release (no device)", "restore"}));
    EXPECT_TRUE(logged(log, "An undetermined error occurred inside the Direct3D subsystem"));
    EXPECT_TRUE(logged(log, "Can't restore D3D device: Back to safe settings"));
    EXPECT_FALSE(logged(log, "Can't restore safe D3D device"));
}

TEST_F(RenderDeviceLoss, UnrecoverableDeviceLogsTheCriticalErrorAndAsksToQuit)
{
    r.recording().loseDevice();
    EXPECT_FALSE(r.device->checkDevice());
    // Refuses both the normal row and the safe row, each of which is tried in a check of its own.
    r.factory->failDeviceCreation(gfx::Result::Fail, 2);
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kFailed);
    EXPECT_FALSE(r.device->checkDevice());
    EXPECT_FALSE(r.device->hasDevice());
    EXPECT_EQ(events, (std::vector<std::string>{"release", "release (no device)", "quit"}));
    EXPECT_TRUE(logged(log, "Can't restore D3D device: Back to safe settings"));
    EXPECT_TRUE(logged(log, "Can't restore safe D3D device"));
    // The checks may go on after the failure, but the message is logged once and the quit is
    // requested once.
    EXPECT_EQ(countLogged(log, "Critical D3D error: Can't create D3D Device"), 1u);
}

TEST(RenderDevice, CreationFallsBackToTheSafeRowThenFails)
{
    LogCapture log;
    RecordingRenderer r;
    ASSERT_TRUE(r.device->connect());
    r.device->current() = fullScreen(1024, 768);
    r.factory->failDeviceCreation(gfx::Result::Fail, 1);
    // At start-up the fall-back happens within the same call, which therefore answers true
    // although the first creation failed. After a loss the safe row waits for another check.
    ASSERT_TRUE(r.device->createDevice());
    EXPECT_EQ(r.device->currentRowIndex(), RenderDevice::kSafeRow);

    bool quit = false;
    r.device->setQuitRequest([&] { quit = true; });
    r.device->row(1) = fullScreen(1024, 768);
    // With two creations refused the fall-back has no device to offer either, and the call answers
    // false.
    r.factory->failDeviceCreation(gfx::Result::Fail, 2);
    EXPECT_FALSE(r.device->createDevice());
    EXPECT_EQ(r.device->state(), RenderDevice::kFailed);
    // Start-up reports its own message: state 5's handler did not run.
    EXPECT_FALSE(quit);
    EXPECT_FALSE(logged(log, "Critical D3D error: Can't create D3D Device"));
}

TEST(RenderDevice, ClipPlaneIsMarkedInTheStateCache)
{
    RecordingRenderer r;
    DeviceStateCache cache;
    r.device->setStateCache(&cache);
    // There is no device yet, so even switching the plane off is refused.
    EXPECT_FALSE(r.device->setClipPlane(nullptr));
    ASSERT_TRUE(r.start(fullScreen(1024, 768)));
    // The plane keeps points with 0 * x + 1 * y + 0 * z - 2 >= 0, that is, those with y of at
    // least 2.
    const float plane[4] = {0, 1, 0, -2};
    EXPECT_TRUE(r.device->setClipPlane(plane));
    EXPECT_EQ(cache.renderState(DeviceStateCache::CLIPPLANEENABLE), 1u);
    // Null is a request to switch clipping off and counts as success once a device exists. The
    // cache has to follow, or it would later take the old state for the current one.
    EXPECT_TRUE(r.device->setClipPlane(nullptr));
    EXPECT_EQ(cache.renderState(DeviceStateCache::CLIPPLANEENABLE), 0u);
}

} // namespace
} // namespace qm
