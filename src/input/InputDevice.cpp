/*
 * Wraps one physical input device from opening to release and turns its raw records into virtual
 * input. Opening lists the device's objects and sets its access level, data format and buffer;
 * after that, regular reads keep it acquired and fetch what it has buffered. Axis and wheel motion
 * goes to the look, cursor and wheel targets at once, whereas keys and buttons pass through a
 * queue and leave it one per read. A key fetched in one read is therefore delivered by a later
 * read at the earliest.
 */
#include "input/InputDevice.h"

#include "core/log/Log.h"
#include "input/DirectInputErrorText.h"
#include "input/InputVirtualDevices.h"
#include "platform/input/Device.h"

#include <array>
#include <cmath>

namespace qm {

namespace {

constexpr size_t kNameLength = 127;

const char* errorText(input::Result r)
{
    return directInputErrorText(static_cast<uint32_t>(r));
}

input::DataFormat formatOf(InputDeviceKind kind)
{
    switch (kind) {
    case InputDeviceKind::Mouse: return input::DataFormat::Mouse;
    case InputDeviceKind::Keyboard: return input::DataFormat::Keyboard;
    case InputDeviceKind::Joystick: return input::DataFormat::Joystick;
    default: return input::DataFormat::None; // gamepads and wheels have no format
    }
}

} // namespace

// The kind is derived from the type code once, here, and later decides the data format, the access
// level and how offsets become key codes.
InputDevice::InputDevice(const input::DeviceInstance& instance, std::unique_ptr<input::Device> device)
    : device_(std::move(device)), instanceGuid_(instance.instanceGuid), productGuid_(instance.productGuid),
      devType_(instance.devType), name_(instance.instanceName.substr(0, kNameLength)),
      productName_(instance.productName.substr(0, kNameLength)), kind_(kindOf(instance.devType))
{
}

// Defaulted here and not in the class, because destroying the unique_ptr needs the complete
// input::Device type.
InputDevice::~InputDevice() = default;
InputDevice::InputDevice(InputDevice&&) noexcept = default;
InputDevice& InputDevice::operator=(InputDevice&&) noexcept = default;

const char* InputDevice::kindName(InputDeviceKind kind)
{
    static constexpr const char* kNames[] = {"Mouse", "Keyboard", "Joystick", "Gamepad", "Driving", "Unknown device"};
    const auto i = size_t(kind);
    // An enum value beyond the table gets the last entry, "Unknown device", and not an
    // out-of-range read.
    return i < std::size(kNames) ? kNames[i] : kNames[std::size(kNames) - 1];
}

InputDeviceKind InputDevice::kindOf(uint32_t devType)
{
    // Only the low byte holds the main type; the higher ones carry subtype and flags, so 0x0213 is
    // compared as 0x13. A type not listed counts as a joystick.
    switch (devType & 0xFF) {
    case input::devtype::Mouse: return InputDeviceKind::Mouse;
    case input::devtype::Keyboard: return InputDeviceKind::Keyboard;
    case input::devtype::Gamepad: return InputDeviceKind::Gamepad;
    case input::devtype::Driving: return InputDeviceKind::Driving;
    default: return InputDeviceKind::Joystick;
    }
}

// Fetches the capabilities and sorts the device's objects into buttons and axes; hats (Pov) go in
// neither list. On failure the device is dropped, which makes later reads do nothing with it.
bool InputDevice::describe()
{
    if (!device_)
        return false;
    if (input::Result r = device_->getCapabilities(caps_); input::failed(r)) {
        device_.reset();
        return Log::error("Cannot get device [%s] capabality. Reason: [%s]", kindName(kind_), errorText(r));
    }
    const input::Result r = device_->enumObjects([this](const input::DeviceObjectInstance& object) {
        if (object.type == input::ObjectType::Button || object.type == input::ObjectType::Key)
            buttons_.push_back(object);
        else if (object.type != input::ObjectType::Pov)
            axes_.push_back(object);
        return true;
    });
    if (input::failed(r)) {
        device_.reset();
        return Log::error("Cannot enumerate device [%s] objects. Reason: [%s]", kindName(kind_), errorText(r));
    }
    return true;
}

bool InputDevice::open(const os::MainWindow* window)
{
    enabled_ = true;
    if (!describe())
        return Log::error("Can't initialize input device [%s]", name_.c_str());
    // Only the mouse is taken exclusively. Foreground access means the device is lost when the
    // window loses focus, so read() has to acquire it again.
    const uint32_t exclusive = kind_ == InputDeviceKind::Mouse ? input::coop::Exclusive : input::coop::NonExclusive;
    device_->setCooperativeLevel(window, exclusive | input::coop::Foreground);
    // Format and buffer size must be set while the device is not acquired, so both belong here,
    // ahead of the first read.
    if (input::failed(device_->setDataFormat(formatOf(kind_))))
        return Log::error("Ca't set data format for device [%s]", name_.c_str());
    if (input::failed(device_->setBufferSize(kBufferEntries)))
        return Log::error("Can't set input device [%s] buffer size", name_.c_str());
    return true;
}

// Queued key events are discarded, not delivered. The call also works on a device that was already
// dropped, and the device is unacquired before it is destroyed.
void InputDevice::release(bool resourceLog)
{
    if (resourceLog)
        Log::systemInfo("Release device [%s]", name_.c_str());
    queue_.clear();
    axes_.clear();
    buttons_.clear();
    if (device_)
        device_->unacquire();
    device_.reset();
    acquired_ = false;
}

void InputDevice::read(double now, bool drain, InputVirtualDevices& targets)
{
    // Hands over at most one event per call, oldest first, so three queued events need three
    // reads. It comes before the device checks, so waiting events still go out when the device is
    // disabled. The event is copied because erase() would leave a reference dangling, and it is
    // passed on with the time of this read, not its own time stamp.
    if (!drain && !queue_.empty()) {
        const InputKeyEvent event = queue_.front();
        queue_.erase(queue_.begin());
        targets.button.onKey(event.code, event.down, now);
    }
    if (!device_)
        return;
    if (!enabled_) {
        if (acquired_)
            device_->unacquire();
        acquired_ = false;
        return;
    }
    if (!acquired_)
        device_->acquire();
    acquired_ = true;
    // Acquiring again on every read takes back a device lost with the focus; until that succeeds
    // the read ends here.
    if (input::failed(device_->acquire()) || input::failed(device_->poll()))
        return;
    std::array<input::DeviceObjectData, kReadItems> items;
    uint32_t count = 0;
    if (input::failed(device_->getDeviceData(items, count)))
        return;
    for (uint32_t i = 0; i < count; ++i)
        take(items[i], targets);
}

void InputDevice::take(const input::DeviceObjectData& item, InputVirtualDevices& targets)
{
    const int32_t code = keyCodeFromOffset(int32_t(kind_), item.offset);
    if (code == key::None)
        return;
    // Codes from FirstButton upward are keys and buttons, those below are axes. Bit 0x80 of the
    // data means down, so 0x80 is a press and 0x00 a release.
    if (code >= key::FirstButton) {
        queue_.push_back({code, (item.data & 0x80) != 0, item.timeStamp});
        return;
    }
    // The data is a signed movement in an unsigned field: 0xFFFFFFFD becomes -3. A value beyond
    // kLargestMotion in either direction counts as no motion instead of being cut to the limit.
    float value = float(int32_t(item.data));
    if (std::fabs(value) > kLargestMotion)
        value = 0.0f;
    motion(code, value, targets);
}

// Each record carries one axis, so a diagonal move arrives as two calls, each with 0 for the other
// axis. Look and cursor both receive it.
void InputDevice::motion(int32_t code, float value, InputVirtualDevices& targets)
{
    switch (code) {
    case key::MouseX:
    case key::JoystickX:
        targets.look.add(value, 0.0f);
        targets.cursor.move(value, 0.0f);
        break;
    case key::MouseY:
    case key::JoystickY:
        targets.look.add(0.0f, value);
        targets.cursor.move(0.0f, value);
        break;
    // Every other axis code, not just a wheel's, ends up as scrolling.
    default:
        targets.button.scrollWheel(value);
        targets.look.addWheel(value);
        break;
    }
}

} // namespace qm
