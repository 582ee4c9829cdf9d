/*
 * Checks what the recording factory says about its adapters and which devices it agrees to create.
 * Adapters are numbered in the order their descriptions are passed in, and the tests compare a
 * shader model 2 card with a fixed-function one. Capability and format queries need only the
 * factory; the creation, shader and stage tests go on to make devices from fullScreen parameters
 * and check them too. Injected failures are set on the factory and used up by the creation calls
 * that follow.
 */
#include <gtest/gtest.h>

#include "platform/gfx/recording/RecordingFactory.h"

namespace qm::gfx::test {
namespace {

// The size has to match one of the adapter's display modes, or createDevice refuses the
// parameters. Two back buffers are asked for, so indices 0 and 1 are valid on the finished device.
PresentParameters fullScreen(std::uint32_t width, std::uint32_t height)
{
    PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = Format::X8R8G8B8;
    p.backBufferCount = 2;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D16;
    return p;
}

// The list order fixes the ordinals: 0 is the shader model 2 card and 1 the fixed-function one,
// whose pixel shader version of 0 means it has none.
TEST(RecordingFactoryTest, DescribesAShaderModel2CardAndAFixedFunctionOne)
{
    RecordingFactory factory({AdapterDescription::shaderModel2Card(), AdapterDescription::fixedFunctionCard()});
    ASSERT_EQ(factory.getAdapterCount(), 2u);
    Caps sm2;
    Caps fixed;
    ASSERT_EQ(factory.getDeviceCaps(0, DeviceType::Hal, sm2), Result::Ok);
    ASSERT_EQ(factory.getDeviceCaps(1, DeviceType::Hal, fixed), Result::Ok);
    EXPECT_EQ(shaderMajor(sm2.vertexShaderVersion), 2u);
    EXPECT_EQ(shaderMajor(sm2.pixelShaderVersion), 2u);
    EXPECT_EQ(fixed.pixelShaderVersion, 0u);
    EXPECT_EQ(fixed.adapterOrdinal, 1u);
    EXPECT_TRUE(sm2.textureFilterCaps & filtercaps::MinAnisotropic);
    EXPECT_FALSE(fixed.textureAddressCaps & addresscaps::Border);
    // The two refusals differ: a device type the adapter does not offer is NotAvailable, while an
    // adapter number past the end is InvalidCall.
    EXPECT_EQ(factory.getDeviceCaps(0, DeviceType::Ref, sm2), Result::NotAvailable);
    EXPECT_EQ(factory.getDeviceCaps(2, DeviceType::Hal, sm2), Result::InvalidCall);

    AdapterIdentifier id;
    ASSERT_EQ(factory.getAdapterIdentifier(1, 0, id), Result::Ok);
    EXPECT_EQ(id.description, "Recording Fixed Function Adapter");
    EXPECT_EQ(id.vendorId, 0x10DEu);
}

TEST(RecordingFactoryTest, EnumeratesModesAndAnswersFormatChecks)
{
    RecordingFactory factory;
    const std::uint32_t count = factory.getAdapterModeCount(0, Format::X8R8G8B8);
    // Stops the test on an empty list, since count - 1 below is unsigned and would wrap to a huge
    // index.
    ASSERT_GT(count, 0u);
    EXPECT_EQ(factory.getAdapterModeCount(0, Format::R5G6B5), 0u);
    DisplayMode mode;
    // Mode indices run from 0 to count - 1, so the last one works and count itself is refused.
    EXPECT_EQ(factory.enumAdapterModes(0, Format::X8R8G8B8, count - 1, mode), Result::Ok);
    EXPECT_EQ(factory.enumAdapterModes(0, Format::X8R8G8B8, count, mode), Result::InvalidCall);
    ASSERT_EQ(factory.getAdapterDisplayMode(0, mode), Result::Ok);
    EXPECT_EQ(mode.width, 1280u);

    struct Case {
        std::uint32_t usage;
        ResourceType type;
        Format format;
        Result expected;
    };
    // The same format can pass for one use and fail for another, so usage and resource type are
    // part of each question. DXT5 is fine as a plain texture, for instance, but DXT1 is refused as
    // a render target.
    const Case cases[] = {
        {0, ResourceType::Texture, Format::DXT5, Result::Ok},
        {0, ResourceType::Texture, Format::A2W10V10U10, Result::NotAvailable},
        {usage::RenderTarget, ResourceType::Texture, Format::A16B16G16R16F, Result::Ok},
        {usage::RenderTarget, ResourceType::Texture, Format::DXT1, Result::NotAvailable},
        {usage::DepthStencil, ResourceType::Surface, Format::D24S8, Result::Ok},
        {usage::DepthStencil, ResourceType::Surface, Format::D32, Result::NotAvailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(factory.checkDeviceFormat(0, DeviceType::Hal, Format::X8R8G8B8, c.usage, c.type, c.format), c.expected)
            << formatName(c.format);
    // The back buffer format may add alpha to the display format, but a 16-bit back buffer does
    // not go with a 32-bit display.
    EXPECT_EQ(factory.checkDeviceType(0, DeviceType::Hal, Format::X8R8G8B8, Format::A8R8G8B8, false), Result::Ok);
    EXPECT_EQ(factory.checkDeviceType(0, DeviceType::Hal, Format::X8R8G8B8, Format::R5G6B5, false), Result::NotAvailable);
    EXPECT_EQ(factory.checkDepthStencilMatch(0, DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D16), Result::Ok);
    std::uint32_t quality = 0;
    // On success the number of quality levels is written through the pointer, here 2. Eight
    // samples are not offered for the same format.
    EXPECT_EQ(factory.checkDeviceMultiSampleType(0, DeviceType::Hal, Format::X8R8G8B8, false, MultisampleType::Samples4,
                                                 &quality),
              Result::Ok);
    EXPECT_EQ(quality, 2u);
    EXPECT_EQ(factory.checkDeviceMultiSampleType(0, DeviceType::Hal, Format::X8R8G8B8, false, MultisampleType::Samples8,
                                                 &quality),
              Result::NotAvailable);
}

// The refusals come first and leave no device behind them. The same parameters p then succeed once
// the injected failures are spent, which shows that size and formats were not the cause.
TEST(RecordingFactoryTest, DeviceCreationChecksFlagsModesAndInjectedFailures)
{
    RecordingFactory factory({AdapterDescription::fixedFunctionCard()});
    std::unique_ptr<Device> device;
    PresentParameters p = fullScreen(1024, 768);
    const std::uint32_t pure = createflag::HardwareVertexProcessing | createflag::PureDevice;
    EXPECT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, pure, p, device), Result::InvalidCall)
        << "the fixed-function card has no pure device";
    EXPECT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, 0, p, device), Result::InvalidCall)
        << "one kind of vertex processing is needed";
    // Both numbers are plausible for a window, but 1000 by 700 is not in the adapter's list of
    // modes.
    PresentParameters odd = fullScreen(1000, 700);
    EXPECT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::SoftwareVertexProcessing, odd, device),
              Result::InvalidCall)
        << "no such display mode";

    // The count of 2 covers exactly the next two creations; the third, with identical arguments,
    // reaches the normal checks and succeeds.
    factory.failDeviceCreation(Result::DeviceLost, 2);
    EXPECT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::SoftwareVertexProcessing, p, device),
              Result::DeviceLost);
    EXPECT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::SoftwareVertexProcessing, p, device),
              Result::DeviceLost);
    ASSERT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::SoftwareVertexProcessing, p, device), Result::Ok);
    Surface* back = nullptr;
    // Index 1 is the second of the two back buffers that fullScreen asks for, and index 2 is one
    // too many.
    ASSERT_EQ(device->getBackBuffer(0, 1, back), Result::Ok);
    EXPECT_EQ(back->desc().width, 1024u);
    EXPECT_EQ(device->getBackBuffer(0, 2, back), Result::InvalidCall);
}

} // namespace
} // namespace qm::gfx::test

namespace qm::gfx::test {
namespace {

// vs_2_0 and ps_3_0 programs that only output a constant.
const std::vector<std::uint32_t> kVs20 = {0xFFFE0200, 0x02000001, 0xC00F0000, 0xA0E40000, 0x0000FFFF};
const std::vector<std::uint32_t> kPs30 = {0xFFFF0300, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF};
// Differs from kPs30 in the first word only, so when a card accepts one and refuses the other, the
// version in that word decides.
const std::vector<std::uint32_t> kPs20 = {0xFFFF0200, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF};

// Pixel shaders are judged by the card alone, vertex shaders also by how the device processes
// vertices. The second card therefore takes a vertex program under software processing and still
// refuses the pixel program that the first card accepts.
TEST(RecordingShaderCreationTest, ShaderModelsFollowTheCardAndTheVertexProcessing)
{
    RecordingFactory factory({AdapterDescription::shaderModel2Card(), AdapterDescription::fixedFunctionCard()});
    PresentParameters p = fullScreen(800, 600);
    std::unique_ptr<Device> sm2;
    std::unique_ptr<Device> fixed;
    ASSERT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, p, sm2), Result::Ok);
    ASSERT_EQ(factory.createDevice(1, DeviceType::Hal, nullptr, createflag::SoftwareVertexProcessing, p, fixed), Result::Ok);
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    EXPECT_EQ(sm2->createVertexShader(kVs20, vs), Result::Ok);
    EXPECT_EQ(sm2->createPixelShader(kPs20, ps), Result::Ok);
    EXPECT_EQ(sm2->setPixelShader(ps.get()), Result::Ok);
    EXPECT_EQ(sm2->createPixelShader(kPs30, ps), Result::InvalidCall);
    EXPECT_EQ(sm2->createPixelShader(kVs20, ps), Result::InvalidCall) << "a vertex program is no pixel shader";
    EXPECT_EQ(fixed->createVertexShader(kVs20, vs), Result::Ok) << "software vertex processing runs any model";
    EXPECT_EQ(fixed->createPixelShader(kPs20, ps), Result::InvalidCall);
    // Drops the closing word 0x0000FFFF. The rest is the program accepted above, so the missing
    // end is the sole reason for the refusal.
    const std::vector<std::uint32_t> truncated(kVs20.begin(), kVs20.end() - 1);
    EXPECT_EQ(sm2->createVertexShader(truncated, vs), Result::InvalidCall);
}

// State can be set for stages 0 to 7 even where the card blends fewer, so the stage limit must not
// be taken from the caps. Stage 8 is out of range on this card as well.
TEST(RecordingFactoryTest, AFixedFunctionCardTakesStateForAllEightStages)
{
    RecordingFactory factory({AdapterDescription::fixedFunctionCard()});
    PresentParameters p = fullScreen(800, 600);
    std::unique_ptr<Device> device;
    ASSERT_EQ(factory.createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, p, device), Result::Ok);
    EXPECT_EQ(device->setTextureStageState(7, TextureStageState::ColorOp, 1), Result::Ok) << "two blend stages in its caps";
    std::uint32_t value = 0;
    ASSERT_EQ(device->getTextureStageState(7, TextureStageState::ColorOp, value), Result::Ok);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(device->setTextureStageState(8, TextureStageState::ColorOp, 1), Result::InvalidCall);
}

} // namespace
} // namespace qm::gfx::test
