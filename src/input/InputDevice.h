#pragma once

#include "input/KeyCodes.h"
#include "platform/input/DeviceTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

namespace input {
class Device;
}
namespace os {
class MainWindow;
}
class InputVirtualDevices;

// One key or button transition waiting for the key handler.
struct InputKeyEvent {
    int32_t code = key::None;
    bool down = false;
    uint32_t timeStamp = 0; // the device's, kept for the record
};

// One opened device: its buffered data become key events (one handed on per read) and
// axis motion for the cursor, the look and the wheel. Game-loop thread only.
class InputDevice {
public:
    static constexpr uint32_t kBufferEntries = 40;
    static constexpr uint32_t kReadItems = 500;
    static constexpr float kLargestMotion = 1000.0f;

    InputDevice(const input::DeviceInstance& instance, std::unique_ptr<input::Device> device);
    ~InputDevice();
    InputDevice(InputDevice&&) noexcept;
    InputDevice& operator=(InputDevice&&) noexcept;

    // Capabilities, objects, cooperative level, format and buffer; false (logged) when
    // the device cannot be used.
    bool open(const os::MainWindow* window);
    // Hands on the oldest queued event unless draining, then reads the device's buffer.
    void read(double now, bool drain, InputVirtualDevices& targets);
    void release(bool resourceLog);

    const std::string& name() const { return name_; }
    InputDeviceKind kind() const { return kind_; }
    const std::vector<InputKeyEvent>& queue() const { return queue_; }
    void clearQueue() { queue_.clear(); }
    bool acquired() const { return acquired_; }

    static const char* kindName(InputDeviceKind kind);
    // Types the device table does not list (flight sticks among them) open as joysticks.
    static InputDeviceKind kindOf(uint32_t devType);

private:
    bool describe();
    void take(const input::DeviceObjectData& item, InputVirtualDevices& targets);
    void motion(int32_t code, float value, InputVirtualDevices& targets);

    std::vector<InputKeyEvent> queue_;
    input::DeviceCaps caps_;
    bool acquired_ = false;
    std::unique_ptr<input::Device> device_;
    std::vector<input::DeviceObjectInstance> axes_;
    std::vector<input::DeviceObjectInstance> buttons_;
    input::Guid instanceGuid_;
    input::Guid productGuid_;
    uint32_t devType_ = 0;
    std::string name_;
    std::string productName_;
    InputDeviceKind kind_ = InputDeviceKind::Mouse;
    bool enabled_ = false;
};

} // namespace qm
