#pragma once

#include <cstdint>
#include <optional>

#include "platform/input/DeviceTypes.h"

namespace qm::input {

// The standard data formats. A format places each object it knows at a byte offset
// of the device's state record; buffered data name objects by that offset.
// None stands for no format at all: setting it fails.
enum class DataFormat : std::uint8_t { None, Mouse, Keyboard, Joystick };

// Mouse: X, Y, Z (wheel) at 0, 4, 8; buttons 0..3 at 12..15 (16 bytes).
// Keyboard: one byte per scan code (256 bytes).
// Joystick: X, Y, Z, Rx, Ry, Rz at 0..20; sliders 0, 1 at 24, 28; points of view 0..3
// at 32..44; buttons 0..31 at 48..79 (80 bytes).
std::uint32_t dataSize(DataFormat format);

// Where the format puts an object; nothing when the format has no place for it.
std::optional<std::uint32_t> offsetOf(DataFormat format, ObjectId object);

// Whether the object takes four bytes (axes, points of view) rather than one.
bool isWide(ObjectType type);

} // namespace qm::input
