/*
 * Decodes the raw bytes of the standard formats into their state records. The offsets are fixed,
 * and the span sizes in the signatures make the compiler check the record length.
 */
#include "platform/input/DeviceStates.h"

#include <algorithm>

namespace qm::input {
namespace {

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Lowest byte first, whatever the host's byte order: 00 80 00 00 gives 0x8000, or 32768. The
    // caller must leave four readable bytes at the offset.
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 | std::uint32_t(bytes[offset + 2]) << 16 |
           std::uint32_t(bytes[offset + 3]) << 24;
}

std::int32_t i32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(u32At(bytes, offset));
}

template <std::size_t N>
void copyBytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::array<std::uint8_t, N>& out)
{
    std::copy_n(bytes.begin() + offset, N, out.begin());
}

} // namespace

void readState(std::span<const std::uint8_t, 16> bytes, MouseState& out)
{
    out.x = i32At(bytes, 0);
    out.y = i32At(bytes, 4);
    out.z = i32At(bytes, 8);
    copyBytes(bytes, 12, out.buttons);
}

void readState(std::span<const std::uint8_t, 256> bytes, KeyboardState& out)
{
    copyBytes(bytes, 0, out.keys);
}

void readState(std::span<const std::uint8_t, 80> bytes, JoystickState& out)
{
    // The 80 bytes hold axes at 0, sliders at 24, hats at 32 and 32 button bytes from 48.
    std::int32_t* axes[] = {&out.x, &out.y, &out.z, &out.rx, &out.ry, &out.rz};
    for (std::size_t i = 0; i < 6; ++i)
        *axes[i] = i32At(bytes, 4 * i);
    for (std::size_t i = 0; i < out.sliders.size(); ++i)
        out.sliders[i] = i32At(bytes, 24 + 4 * i);
    for (std::size_t i = 0; i < out.povs.size(); ++i)
        out.povs[i] = u32At(bytes, 32 + 4 * i);
    copyBytes(bytes, 48, out.buttons);
}

} // namespace qm::input
