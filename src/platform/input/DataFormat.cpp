/*
 * Maps device objects to byte offsets in the fixed mouse, keyboard and joystick state records.
 * offsetOf picks the helper for the format, and an object without a place gives nothing, so
 * callers can skip it. The sizes from dataSize must cover the last offset handed out here, plus
 * four bytes for a wide object, as state buffers are sized from them.
 */
#include "platform/input/DataFormat.h"

namespace qm::input {
namespace {

constexpr std::uint32_t kMouseButtons = 4;
constexpr std::uint32_t kJoystickSliders = 2;
constexpr std::uint32_t kJoystickPovs = 4;
constexpr std::uint32_t kJoystickButtons = 32;

// The axis index is not looked at, so two axes of the same type would share one offset.
std::optional<std::uint32_t> axisOffset(ObjectType type)
{
    switch (type) {
    case ObjectType::XAxis:
        return 0;
    case ObjectType::YAxis:
        return 4;
    case ObjectType::ZAxis:
        return 8;
    case ObjectType::RxAxis:
        return 12;
    case ObjectType::RyAxis:
        return 16;
    case ObjectType::RzAxis:
        return 20;
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> mouseOffset(ObjectId object)
{
    if (object.type == ObjectType::Button)
        return object.index < kMouseButtons ? std::optional<std::uint32_t>(12 + object.index) : std::nullopt;
    auto offset = axisOffset(object.type);
    // Limits the mouse to X, Y and Z: the next axis, Rx, would get offset 12, where the buttons
    // start.
    return offset && *offset <= 8 ? offset : std::nullopt;
}

// The index limits keep the groups apart: slider 1 ends at byte 31, point of view 3 at 47, and
// button 31 is byte 79, the last of the 80.
std::optional<std::uint32_t> joystickOffset(ObjectId object)
{
    switch (object.type) {
    case ObjectType::Slider:
        return object.index < kJoystickSliders ? std::optional<std::uint32_t>(24 + 4 * object.index) : std::nullopt;
    case ObjectType::Pov:
        return object.index < kJoystickPovs ? std::optional<std::uint32_t>(32 + 4 * object.index) : std::nullopt;
    case ObjectType::Button:
        return object.index < kJoystickButtons ? std::optional<std::uint32_t>(48 + object.index) : std::nullopt;
    default:
        return axisOffset(object.type);
    }
}

} // namespace

std::uint32_t dataSize(DataFormat format)
{
    switch (format) {
    case DataFormat::Mouse:
        return 16;
    case DataFormat::Keyboard:
        return 256;
    case DataFormat::Joystick:
        return 80;
    default:
        return 0;
    }
}

std::optional<std::uint32_t> offsetOf(DataFormat format, ObjectId object)
{
    switch (format) {
    case DataFormat::Mouse:
        return mouseOffset(object);
    case DataFormat::Keyboard:
        // The key's index is its offset, and the limit keeps it inside the 256-byte record.
        return object.type == ObjectType::Key && object.index < 256 ? std::optional<std::uint32_t>(object.index)
                                                                     : std::nullopt;
    case DataFormat::Joystick:
        return joystickOffset(object);
    default:
        return std::nullopt;
    }
}

// Must agree with the spacing above: a wide object placed in a one-byte slot would overwrite its
// neighbours.
bool isWide(ObjectType type)
{
    return type != ObjectType::Button && type != ObjectType::Key;
}

} // namespace qm::input
