/*
 * Holds the settings that describe a device's back buffers and presentation, along with the flag
 * bits for device creation and gamma calls. It is plain data with no checks of its own.
 */
#pragma once

#include <cstdint>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Starts at 1, so a zero-filled word is not a valid swap effect; the record below defaults to
// Discard.
enum class SwapEffect : std::uint32_t { Discard = 1, Flip = 2, Copy = 3 };

// Behaviour flags of device creation.
namespace createflag {
// Separate bits, to be combined with a bitwise or.
constexpr std::uint32_t FpuPreserve = 0x2;
constexpr std::uint32_t Multithreaded = 0x4;
constexpr std::uint32_t PureDevice = 0x10;
constexpr std::uint32_t SoftwareVertexProcessing = 0x20;
constexpr std::uint32_t HardwareVertexProcessing = 0x40;
constexpr std::uint32_t MixedVertexProcessing = 0x80;
constexpr std::uint32_t DisableDriverManagement = 0x100;
} // namespace createflag

// Flags of the gamma ramp call.
namespace gammaflag {
constexpr std::uint32_t NoCalibration = 0;
constexpr std::uint32_t Calibrate = 1;
} // namespace gammaflag

// A default record has zero sizes and unknown formats, so the caller must fill in what it needs.
struct PresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    std::uint32_t backBufferCount = 0;
    MultisampleType multiSampleType = MultisampleType::None;
    std::uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    void* deviceWindow = nullptr; // the platform window; opaque to the interface
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRateInHz = 0;
    std::uint32_t presentationInterval = 0;
};

} // namespace qm::gfx
