#pragma once

#include <cstdint>
#include <string>

#include "platform/input/Guid.h"

namespace qm::input {

// Which devices an enumeration lists.
enum class DeviceClass : std::uint32_t {
    All = 0,
    Pointer = 2,
    Keyboard = 3,
    GameController = 4,
};

// Device types: the low byte of `DeviceInstance::devType`, the subtype in the next byte.
namespace devtype {
constexpr std::uint32_t Mouse = 0x12;
constexpr std::uint32_t Keyboard = 0x13;
constexpr std::uint32_t Joystick = 0x14;
constexpr std::uint32_t Gamepad = 0x15;
constexpr std::uint32_t Driving = 0x16;
constexpr std::uint32_t Flight = 0x17;
constexpr std::uint32_t MouseTraditional = 0x0200;
constexpr std::uint32_t KeyboardEnhanced = 0x0400;
constexpr std::uint32_t JoystickStandard = 0x0200;
constexpr std::uint32_t Hid = 0x10000;
} // namespace devtype

// One device as an enumeration reports it.
struct DeviceInstance {
    Guid instanceGuid;
    Guid productGuid;
    std::uint32_t devType = 0;
    std::string instanceName;
    std::string productName;
};

// Device capabilities; the record the engine keeps is 44 bytes long.
struct DeviceCaps {
    static constexpr std::uint32_t kAttached = 0x1;
    static constexpr std::uint32_t kPolled = 0x2;
    static constexpr std::uint32_t kEmulated = 0x4;

    std::uint32_t size = 44;
    std::uint32_t flags = 0;
    std::uint32_t devType = 0;
    std::uint32_t axes = 0;
    std::uint32_t buttons = 0;
    std::uint32_t povs = 0;
    std::uint32_t ffSamplePeriod = 0;
    std::uint32_t ffMinTimeResolution = 0;
    std::uint32_t firmwareRevision = 0;
    std::uint32_t hardwareRevision = 0;
    std::uint32_t ffDriverVersion = 0;
};

// Cooperative level flags; exactly one of each pair.
namespace coop {
constexpr std::uint32_t Exclusive = 0x1;
constexpr std::uint32_t NonExclusive = 0x2;
constexpr std::uint32_t Foreground = 0x4;
constexpr std::uint32_t Background = 0x8;
constexpr std::uint32_t NoWinKey = 0x10;
} // namespace coop

// The kind of one device object; the engine sorts objects by it.
enum class ObjectType : std::uint8_t { XAxis, YAxis, ZAxis, RxAxis, RyAxis, RzAxis, Slider, Button, Key, Pov };

// One object of a device: its type and its number among objects of that type
// (for keys, the scan code).
struct ObjectId {
    ObjectType type = ObjectType::Button;
    std::uint32_t index = 0;
    bool operator==(const ObjectId&) const = default;
};

// Object type bits of `DeviceObjectInstance::objectType`; the object's instance
// number sits in bits 8 to 23.
namespace objtype {
constexpr std::uint32_t RelativeAxis = 0x01;
constexpr std::uint32_t AbsoluteAxis = 0x02;
constexpr std::uint32_t PushButton = 0x04;
constexpr std::uint32_t Pov = 0x10;
constexpr std::uint32_t instance(std::uint32_t n)
{
    return (n & 0xFFFF) << 8;
}
} // namespace objtype

// One object as an object enumeration reports it.
struct DeviceObjectInstance {
    ObjectType type = ObjectType::Button;
    std::uint32_t offset = 0; // in the device's standard data format
    std::uint32_t objectType = 0;
    std::string name;
};

// One buffered datum: the object's offset in the device's data format, its value
// (for buttons and keys bit 7 is set while pressed; relative axes give motion,
// absolute axes positions), the time in milliseconds and the event's sequence
// number (data of one event share it).
struct DeviceObjectData {
    std::uint32_t offset = 0;
    std::uint32_t data = 0;
    std::uint32_t timeStamp = 0;
    std::uint32_t sequence = 0;
};

} // namespace qm::input
