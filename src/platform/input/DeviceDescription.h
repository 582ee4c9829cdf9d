#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/DataFormat.h"
#include "platform/input/DeviceTypes.h"

namespace qm::input {

struct DeviceObject {
    ObjectId id;
    std::string name;
};

// An attached device as a backend describes it: what enumeration reports, how its
// axes report (motion or position) and its objects in enumeration order.
struct DeviceDescription {
    static constexpr std::int32_t kAxisCentre = 32768; // absolute axes run from 0 to 65535
    static constexpr std::int32_t kPovCentred = -1;

    DeviceInstance instance;
    bool relativeAxes = false;
    bool polled = false;
    bool emulated = false;
    std::vector<DeviceObject> objects;

    DeviceCaps caps() const;
    std::uint32_t type() const { return instance.devType & 0xFF; }
    // The value an object holds before any event: centred axes and hats, buttons up.
    std::int32_t restValue(ObjectType type) const;

    static const Guid& systemMouseGuid();
    static const Guid& systemKeyboardGuid();
    // The one system mouse: X, Y and wheel as relative axes, five buttons.
    static DeviceDescription systemMouse();
    // The one system keyboard: every key of the key table.
    static DeviceDescription systemKeyboard();
    // A game controller: X, Y, Z, Rx, Ry, Rz then sliders for the first axes, buttons, hats.
    static DeviceDescription joystick(const Guid& instance, const Guid& product, const std::string& name,
                                      std::uint32_t devType, std::uint32_t axes, std::uint32_t buttons,
                                      std::uint32_t povs);
};

bool isAxis(ObjectType type);

} // namespace qm::input
