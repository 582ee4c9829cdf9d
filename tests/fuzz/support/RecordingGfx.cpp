/*
 * Makes the one recording device the harnesses share: the first get() builds the factory and its
 * device, and later calls return the same object.
 */
#include "RecordingGfx.h"

#include "platform/gfx/recording/AdapterDescription.h"

#include <cstdlib>

namespace qm::fuzz {

RecordingGfx& RecordingGfx::get()
{
    static RecordingGfx* gfx = new RecordingGfx; // lives to the end of the run
    return *gfx;
}

RecordingGfx::RecordingGfx() : factory_({gfx::AdapterDescription::shaderModel2Card()})
{
    gfx::PresentParameters p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    p.swapEffect = gfx::SwapEffect::Copy;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::Format::D24S8;
    p.presentationInterval = gfx::interval::Immediate;
    // Adapter 0, the Hal type and X8R8G8B8 are the values formats() passes too, so its answers
    // concern this device.
    if (factory_.createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing, p,
                              device_) != gfx::Result::Ok)
        std::abort(); // the harness itself is broken
}

} // namespace qm::fuzz
