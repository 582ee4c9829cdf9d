/*
 * Runs one table of device calls against the recording and the OpenGL backend and demands the same
 * results from both. Each case is a function that receives a fresh device, performs its calls and
 * returns their results in order, to be compared with a fixed list. Small helpers create the
 * surfaces, shaders and parameters, so a case shows little beyond the rule it tests. Device
 * creation that has to fail is tested separately, since a case needs a working device.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShaderAssembler.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/gl/GlFactory.h"

namespace qm::gfx::test {
namespace {

using Results = std::vector<Result>;

// Surfaces and the default back buffer share this edge length, so whole-surface copies match in
// size and fill can rely on it.
constexpr std::uint32_t kSize = 64;

// A width and height of 0 leave the size to the device, which the windowed reset case depends on.
PresentParameters parameters(std::uint32_t width = kSize, std::uint32_t height = kSize)
{
    PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = Format::X8R8G8B8;
    p.swapEffect = SwapEffect::Discard;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D24S8;
    p.presentationInterval = interval::Immediate;
    return p;
}

// A failed creation is recorded but does not stop the case, so the returned reference may then be
// empty. The caller owns the surface, and holding it can block a reset.
Ref<Surface> renderTarget(Device& d, Format format)
{
    Ref<Surface> s;
    EXPECT_EQ(d.createRenderTarget(kSize, kSize, format, MultisampleType::None, 0, false, s), Result::Ok);
    return s;
}

Ref<Surface> plain(Device& d, Pool pool)
{
    Ref<Surface> s;
    EXPECT_EQ(d.createOffscreenPlainSurface(kSize, kSize, Format::X8R8G8B8, pool, s), Result::Ok);
    return s;
}

// Takes a raw number so that values on either side of the valid light types, 0 and 4, can be
// passed as well.
Result lightOfType(Device& d, std::uint32_t type)
{
    Light light;
    light.type = static_cast<LightType>(type);
    return d.setLight(0, light);
}

// The destination rectangle is null, meaning the whole surface, so a smaller source rectangle is
// enlarged to fit.
Result stretch(Device& d, Surface* from, Surface* to, const Rect* sourceRect = nullptr)
{
    return d.stretchRect(from, sourceRect, to, nullptr, TextureFilter::None);
}

// Expects a lockable surface of kSize by kSize with four bytes per pixel.
void fill(Surface& s, std::uint32_t color)
{
    LockedRect locked;
    ASSERT_EQ(s.lockRect(locked, nullptr, 0), Result::Ok);
    // Rows are stepped by the locked pitch, which may exceed the 64 * 4 = 256 bytes of pixels in a
    // row. Pixel (2, 1) therefore lies at pitch + 8.
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch) + x * 4,
                        &color, 4);
    s.unlockRect();
}

// Reads a render target by way of a copy in system memory. It returns 0 on failure, so a caller
// should compare against a colour other than 0.
std::uint32_t firstPixel(Device& d, Surface* target)
{
    Ref<Surface> copy = plain(d, Pool::SystemMem);
    if (d.getRenderTargetData(target, copy.get()) != Result::Ok)
        return 0;
    LockedRect locked;
    std::uint32_t value = 0;
    if (copy->lockRect(locked, nullptr, lock::ReadOnly) == Result::Ok) {
        std::memcpy(&value, locked.bits, 4);
        copy->unlockRect();
    }
    return value;
}

// Assembles the text and reports only whether the device accepts it; the shader itself is released
// on return. The first letter decides the kind: "ps_" makes a pixel shader, anything else a vertex
// shader.
Result shader(Device& d, const char* text)
{
    std::vector<std::uint32_t> tokens;
    std::string error;
    EXPECT_TRUE(ShaderAssembler::assemble(text, tokens, error)) << error;
    if (text[0] == 'p') {
        Ref<PixelShader> s;
        return d.createPixelShader(tokens, s);
    }
    Ref<VertexShader> s;
    return d.createVertexShader(tokens, s);
}

// The results returned by run are compared with expected as whole lists, so both must have the
// same length and order.
struct Case {
    const char* name;
    std::function<Results(Device&)> run;
    Results expected;
};

const Result kOk = Result::Ok;
const Result kInvalid = Result::InvalidCall;

// Calls inside a braced Results list are evaluated from left to right, so the expected values can
// be read in call order. Checks that are not device results are turned into Ok or Fail to fit the
// same list.
const std::vector<Case> kCases = {
    {"setLight accepts point, spot and directional lights only",
     [](Device& d) { return Results{lightOfType(d, 0), lightOfType(d, 1), lightOfType(d, 3), lightOfType(d, 4)}; },
     {kInvalid, kOk, kOk, kInvalid}},
    {"stretchRect refuses a source rectangle outside the source",
     [](Device& d) {
         auto a = renderTarget(d, Format::X8R8G8B8);
         auto b = renderTarget(d, Format::X8R8G8B8);
         // The right and bottom edges are exclusive: 65 reaches one pixel past the 64 wide source
         // and is refused, while 64 just touches the edge and is accepted.
         const Rect outside{32, 32, 65, 64};
         const Rect inside{32, 32, 64, 64};
         return Results{stretch(d, a.get(), b.get(), &outside), stretch(d, a.get(), b.get(), &inside)};
     },
     {kInvalid, kOk}},
    {"stretchRect refuses one surface as source and destination",
     [](Device& d) {
         auto a = renderTarget(d, Format::X8R8G8B8);
         const Rect left{0, 0, 16, 16};
         return Results{stretch(d, a.get(), a.get(), &left)};
     },
     {kInvalid}},
    {"stretchRect converts only between the 32-bit RGB formats",
     [](Device& d) {
         auto x = renderTarget(d, Format::X8R8G8B8);
         auto a = renderTarget(d, Format::A8R8G8B8);
         auto r = renderTarget(d, Format::R5G6B5);
         // R5G6B5 to X8R8G8B8 would need a change of pixel size and is refused; X8R8G8B8 to
         // A8R8G8B8 differ only in the use of the top byte.
         return Results{stretch(d, r.get(), x.get()), stretch(d, x.get(), a.get())};
     },
     {kInvalid, kOk}},
    {"stretchRect refuses a managed source",
     [](Device& d) {
         Ref<Texture> t;
         EXPECT_EQ(d.createTexture(kSize, kSize, 1, 0, Format::X8R8G8B8, Pool::Managed, t), Result::Ok);
         // The level is a plain pointer, not a counted reference, so the texture has to stay alive
         // until the stretch is done.
         Surface* level = nullptr;
         EXPECT_EQ(t->getSurfaceLevel(0, level), Result::Ok);
         auto target = renderTarget(d, Format::X8R8G8B8);
         return Results{stretch(d, level, target.get())};
     },
     {kInvalid}},
    {"stretchRect copies a default-pool plain surface into a render target",
     [](Device& d) {
         auto source = plain(d, Pool::Default);
         fill(*source, 0xFF336699u);
         auto target = renderTarget(d, Format::X8R8G8B8);
         const Result r = stretch(d, source.get(), target.get());
         // The top byte of X8R8G8B8 carries no colour and may read back as anything, so it is
         // masked off: 0xFF336699 is compared as 0x336699.
         const std::uint32_t copied = firstPixel(d, target.get()) & 0xFFFFFFu;
         return Results{r, copied == 0x336699u ? kOk : Result::Fail};
     },
     {kOk, kOk}},
    {"getRenderTargetData needs a render target",
     [](Device& d) {
         auto source = plain(d, Pool::Default);
         auto dest = plain(d, Pool::SystemMem);
         auto target = renderTarget(d, Format::X8R8G8B8);
         // Both calls use the same destination, so the source alone accounts for the different
         // answers.
         return Results{d.getRenderTargetData(source.get(), dest.get()), d.getRenderTargetData(target.get(), dest.get())};
     },
     {kInvalid, kOk}},
    {"createTexture keeps dynamic and render-target textures out of the managed pool",
     [](Device& d) {
         Ref<Texture> t;
         // The third call repeats the dynamic texture in the default pool, showing that the
         // pairing with the managed pool is refused, not the usage itself.
         return Results{d.createTexture(kSize, kSize, 1, usage::Dynamic, Format::A8R8G8B8, Pool::Managed, t),
                        d.createTexture(kSize, kSize, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Managed, t),
                        d.createTexture(kSize, kSize, 1, usage::Dynamic, Format::A8R8G8B8, Pool::Default, t)};
     },
     {kInvalid, kInvalid, kOk}},
    {"a refused reset leaves the device waiting for a reset",
     [](Device& d) {
         // A render target still held makes the reset fail. From then on testCooperativeLevel asks
         // for a reset and present reports a lost device, until the surface is released and a
         // reset succeeds.
         auto held = renderTarget(d, Format::X8R8G8B8);
         PresentParameters p = parameters();
         const Result refused = d.reset(p);
         const Result waiting = d.testCooperativeLevel();
         const Result presented = d.present(nullptr, nullptr);
         held.reset();
         const Result reset = d.reset(p);
         return Results{refused, waiting, presented, reset, d.testCooperativeLevel()};
     },
     {kInvalid, Result::DeviceNotReset, Result::DeviceLost, kOk, kOk}},
    {"a windowed reset without a size takes the window's",
     [](Device& d) {
         PresentParameters p = parameters(0, 0);
         const Result r = d.reset(p);
         // The reset writes the size it chose back into the parameters; it is kSize because the
         // device was first made with that back buffer.
         return Results{r, p.backBufferWidth == kSize && p.backBufferHeight == kSize ? kOk : Result::Fail};
     },
     {kOk, kOk}},
    {"a reset to an absurd back buffer is refused",
     [](Device& d) {
         // At four bytes a pixel this would take 100000 * 100000 * 4 = 40 billion bytes, and the
         // answer is a lack of memory, not an invalid call.
         PresentParameters p = parameters(100000, 100000);
         return Results{d.reset(p)};
     },
     {Result::OutOfVideoMemory}},
    {"shaders above the card's model 2 are refused",
     [](Device& d) {
         // The model 2 shader at the end proves that the version is what gets the other two
         // refused.
         return Results{shader(d, "ps_3_0\nmov oC0, c0\n"), shader(d, "vs_3_0\ndcl_position o0\nmov o0, c0\n"),
                        shader(d, "ps_2_0\nmov oC0, c0\n")};
     },
     {kInvalid, kInvalid, kOk}},
};

// The parameters are taken by value because creating a device may change them. The result goes out
// through r, so a caller can examine it even when no device is returned.
std::unique_ptr<Device> makeDevice(DeviceFactory& factory, PresentParameters params, Result& r)
{
    std::unique_ptr<Device> device;
    r = factory.createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params, device);
    return device;
}

// Every case runs on a fresh device of each backend, which must answer alike.
TEST(BackendRulesTest, BothBackendsAnswerEachCaseAlike)
{
    for (const char* backend : {"recording", "opengl"}) {
        auto factory = createDeviceFactory(backend);
        ASSERT_TRUE(factory);
        for (const Case& c : kCases) {
            // Starts as the opposite of what is expected, so a result that was never written
            // cannot pass; the test below starts from Ok for the same reason.
            Result made = Result::Fail;
            auto device = makeDevice(*factory, parameters(), made);
            ASSERT_EQ(made, Result::Ok) << backend << ": no device could be made";
            EXPECT_EQ(c.run(*device), c.expected) << backend << ": " << c.name;
        }
    }
}

TEST(BackendRulesTest, BothBackendsRefuseADeviceWithAnAbsurdBackBuffer)
{
    for (const char* backend : {"recording", "opengl"}) {
        auto factory = createDeviceFactory(backend);
        ASSERT_TRUE(factory);
        Result made = Result::Ok;
        auto device = makeDevice(*factory, parameters(100000, 100000), made);
        EXPECT_EQ(made, Result::OutOfVideoMemory) << backend;
        // Besides the error code, a refusal must leave the device pointer empty.
        EXPECT_FALSE(device) << backend;
    }
}

} // namespace
} // namespace qm::gfx::test
