/*
 * Builds the descriptions of input devices and derives capability counts and rest values from
 * them. Each factory fills one object list in enumeration order, and caps() counts over that same
 * list, so the two cannot disagree. The hub takes restValue() for each object when a device is
 * attached and keeps the values under the same indexes.
 */
#include "platform/input/DeviceDescription.h"

#include "platform/input/ScanCodes.h"

#include <algorithm>

namespace qm::input {
namespace {

constexpr std::uint32_t kMouseButtons = 5;
constexpr std::uint32_t kSliders = 2;

// Runs parallel to kJoystickAxisNames: joystick() uses one index for both, so they must keep the
// same order and length.
constexpr ObjectType kJoystickAxes[] = {ObjectType::XAxis,  ObjectType::YAxis,  ObjectType::ZAxis,
                                        ObjectType::RxAxis, ObjectType::RyAxis, ObjectType::RzAxis};
constexpr const char* kJoystickAxisNames[] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation"};

std::uint32_t countIf(const std::vector<DeviceObject>& objects, bool (*pred)(ObjectType))
{
    return static_cast<std::uint32_t>(
        std::count_if(objects.begin(), objects.end(), [pred](const DeviceObject& o) { return pred(o.id.type); }));
}

bool isButtonOrKey(ObjectType type)
{
    return type == ObjectType::Button || type == ObjectType::Key;
}

bool isPov(ObjectType type)
{
    return type == ObjectType::Pov;
}

void addButtons(DeviceDescription& d, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        d.objects.push_back({{ObjectType::Button, i}, "Button " + std::to_string(i)});
}

} // namespace

bool isAxis(ObjectType type)
{
    // Relies on the enumerator order: the six axes and Slider come before Button. A new kind
    // placed ahead of Slider would count as an axis here, in caps() and in restValue().
    return type <= ObjectType::Slider;
}

DeviceCaps DeviceDescription::caps() const
{
    DeviceCaps c;
    // A system keyboard, emulated but not polled, gives 0x1 | 0x4 = 0x5; a joystick gives 0x1 |
    // 0x2 = 0x3.
    c.flags = DeviceCaps::kAttached | (polled ? DeviceCaps::kPolled : 0) | (emulated ? DeviceCaps::kEmulated : 0);
    c.devType = instance.devType;
    c.axes = countIf(objects, isAxis);
    c.buttons = countIf(objects, isButtonOrKey);
    c.povs = countIf(objects, isPov);
    return c;
}

std::int32_t DeviceDescription::restValue(ObjectType type) const
{
    // Hats need their own case: they are not axes, and 0 would mean a hat pushed north.
    if (type == ObjectType::Pov)
        return kPovCentred;
    return isAxis(type) && !relativeAxes ? kAxisCentre : 0;
}

const Guid& DeviceDescription::systemMouseGuid()
{
    static const Guid guid = Guid::make("QMSM", 0);
    return guid;
}

const Guid& DeviceDescription::systemKeyboardGuid()
{
    static const Guid guid = Guid::make("QMSK", 0);
    return guid;
}

DeviceDescription DeviceDescription::systemMouse()
{
    DeviceDescription d;
    d.instance = {systemMouseGuid(), systemMouseGuid(), devtype::Mouse | devtype::MouseTraditional, "Mouse", "Mouse"};
    d.relativeAxes = true;
    d.emulated = true;
    d.objects = {{{ObjectType::XAxis, 0}, "X-axis"}, {{ObjectType::YAxis, 0}, "Y-axis"}, {{ObjectType::ZAxis, 0}, "Wheel"}};
    addButtons(d, kMouseButtons);
    return d;
}

DeviceDescription DeviceDescription::systemKeyboard()
{
    DeviceDescription d;
    d.instance = {systemKeyboardGuid(), systemKeyboardGuid(), devtype::Keyboard | devtype::KeyboardEnhanced, "Keyboard",
                  "Keyboard"};
    d.emulated = true;
    // The object index is the scan code, not the position in the table.
    for (const KeyInfo& key : keyTable())
        d.objects.push_back({{ObjectType::Key, key.scanCode}, key.name});
    return d;
}

DeviceDescription DeviceDescription::joystick(const Guid& instance, const Guid& product, const std::string& name,
                                              std::uint32_t devType, std::uint32_t axes, std::uint32_t buttons,
                                              std::uint32_t povs)
{
    DeviceDescription d;
    d.instance = {instance, product, devType, name, name};
    d.polled = true;
    // Never exceeds `axes`, so the unsigned subtraction below cannot wrap. With 7 axes, six are
    // named and one becomes Slider 0; with 9, two become sliders and the last is dropped.
    const std::uint32_t named = std::min<std::uint32_t>(axes, 6);
    for (std::uint32_t i = 0; i < named; ++i)
        d.objects.push_back({{kJoystickAxes[i], 0}, kJoystickAxisNames[i]});
    for (std::uint32_t i = 0; i < std::min(axes - named, kSliders); ++i)
        d.objects.push_back({{ObjectType::Slider, i}, "Slider " + std::to_string(i)});
    addButtons(d, buttons);
    for (std::uint32_t i = 0; i < povs; ++i)
        d.objects.push_back({{ObjectType::Pov, i}, "Hat Switch " + std::to_string(i)});
    return d;
}

} // namespace qm::input
