/*
 * Gives the gfx tests a device of the recording backend, the present parameters it was made with,
 * and a way to search the transcript kept by its factory.
 */
#include "RecordingFixture.h"

namespace qm::gfx::test {

RecordingFixture::RecordingFixture(AdapterDescription adapter, PresentParameters parameters)
    : factory({std::move(adapter)}), params(parameters)
{
    const Result r = factory.createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params, owned);
    // EXPECT and not ASSERT, because ASSERT returns from the function it stands in and a
    // constructor does not allow that.
    EXPECT_EQ(r, Result::Ok);
    // `owned` keeps the device alive and `device` is a borrowed view of it, null if creation left
    // `owned` empty.
    device = dynamic_cast<RecordingDevice*>(owned.get());
}

PresentParameters RecordingFixture::windowedParameters()
{
    PresentParameters p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = Format::X8R8G8B8;
    p.swapEffect = SwapEffect::Copy;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D24S8;
    p.presentationInterval = interval::Immediate;
    return p;
}

PresentParameters RecordingFixture::fixedFunctionParameters()
{
    PresentParameters p = windowedParameters();
    p.autoDepthStencilFormat = Format::D16;
    return p;
}

std::vector<std::string> RecordingFixture::linesWith(const std::string& needle, std::size_t from) const
{
    std::vector<std::string> out;
    for (const std::string& line : factory.transcript().since(from))
        if (line.find(needle) != std::string::npos)
            out.push_back(line);
    return out;
}

} // namespace qm::gfx::test
