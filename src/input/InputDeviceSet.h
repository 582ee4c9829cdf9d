#pragma once

#include "input/InputDevice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

namespace input {
class InputSystem;
}

// Every usable keyboard, mouse and joystick of the input system, read once per frame.
// Game-loop thread only.
class InputDeviceSet {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kFlushWait{100};

    InputDeviceSet();
    ~InputDeviceSet();

    // Opens the system and every usable device; false (logged) when none is left.
    bool create(input::InputSystem& system, const os::MainWindow* window);
    void release(bool resourceLog);
    void poll(double now, InputVirtualDevices& targets);
    // Waits, then drains every device; the key events read are dropped.
    void flush(double now, InputVirtualDevices& targets);
    // The wait of a flush; a fixed clock waits for nothing.
    void setSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

    const std::vector<InputDevice>& devices() const { return devices_; }
    std::vector<InputDevice>& devices() { return devices_; }

private:
    void deviceFound(input::InputSystem& system, const input::DeviceInstance& instance,
                     const os::MainWindow* window);

    std::vector<InputDevice> devices_;
    input::InputSystem* system_ = nullptr;
    Sleeper sleeper_;
};

} // namespace qm
