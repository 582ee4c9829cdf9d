#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qm::input {

// The state records of the standard data formats (see DataFormat.h for the layout).
// Buttons and keys hold 0x80 while pressed.
struct MouseState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::array<std::uint8_t, 4> buttons{};
};

struct KeyboardState {
    std::array<std::uint8_t, 256> keys{};
};

struct JoystickState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t rx = 0;
    std::int32_t ry = 0;
    std::int32_t rz = 0;
    std::array<std::int32_t, 2> sliders{};
    std::array<std::uint32_t, 4> povs{}; // hundredths of a degree clockwise from north, 0xFFFFFFFF centred
    std::array<std::uint8_t, 32> buttons{};
};

// Each reads the record field by field from the bytes of its format.
void readState(std::span<const std::uint8_t, 16> bytes, MouseState& out);
void readState(std::span<const std::uint8_t, 256> bytes, KeyboardState& out);
void readState(std::span<const std::uint8_t, 80> bytes, JoystickState& out);

} // namespace qm::input
