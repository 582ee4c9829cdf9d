/*
 * Opens the devices the input system enumerates and reads them frame by frame into the virtual
 * devices. create fills devices_ through deviceFound; poll then reads each device once, while
 * flush empties them and drops their key events. The system is borrowed: release only forgets the
 * pointer.
 */
#include "input/InputDeviceSet.h"

#include "core/log/Log.h"
#include "input/DirectInputErrorText.h"
#include "platform/input/Device.h"
#include "platform/input/InputSystem.h"

#include <thread>

namespace qm {

InputDeviceSet::InputDeviceSet() : sleeper_([](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); })
{
}

InputDeviceSet::~InputDeviceSet() = default;

bool InputDeviceSet::create(input::InputSystem& system, const os::MainWindow* window)
{
    release(false);
    if (input::Result r = system.initialize(); input::failed(r))
        return Log::error("Cannot initialize DirectInput8. Reason: [%s]", directInputErrorText(uint32_t(r)));
    system_ = &system;
    system.enumDevices(input::DeviceClass::All, [&](const input::DeviceInstance& instance) {
        deviceFound(system, instance, window);
        return true;
    });
    if (devices_.empty())
        return Log::error("No supported input devices found.");
    Log::systemInfo("Found input devices:");
    for (size_t i = 0; i < devices_.size(); ++i)
        Log::systemInfo("%i: [%s]", int(i), devices_[i].name().c_str());
    return true;
}

void InputDeviceSet::deviceFound(input::InputSystem& system, const input::DeviceInstance& instance,
                                 const os::MainWindow* window)
{
    std::unique_ptr<input::Device> device;
    if (input::Result r = system.createDevice(instance.instanceGuid, device); input::failed(r))
        Log::error("Can't create device [%s]. Reason: [%s]", instance.instanceName.c_str(),
                   directInputErrorText(uint32_t(r)));
    // Opened in its place in the list and taken off again on failure, so a refused device leaves
    // no gap in the logged numbers.
    devices_.emplace_back(instance, std::move(device));
    if (!devices_.back().open(window))
        devices_.pop_back();
}

void InputDeviceSet::release(bool resourceLog)
{
    for (InputDevice& device : devices_)
        device.release(resourceLog);
    devices_.clear();
    system_ = nullptr;
}

void InputDeviceSet::poll(double now, InputVirtualDevices& targets)
{
    // One read hands on at most one queued key event, so a press and a release buffered together
    // arrive in separate polls.
    for (InputDevice& device : devices_)
        device.read(now, false, targets);
}

void InputDeviceSet::flush(double now, InputVirtualDevices& targets)
{
    sleeper_(kFlushWait);
    for (InputDevice& device : devices_) {
        device.read(now, true, targets);
        // Each read can refill the queue from the device's buffer; the loop ends once a read
        // brings no key event.
        while (!device.queue().empty()) {
            device.clearQueue();
            device.read(now, true, targets);
        }
    }
}

} // namespace qm
