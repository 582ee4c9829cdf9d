#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/input/Device.h"
#include "platform/input/DeviceHub.h"
#include "platform/input/DeviceTypes.h"
#include "platform/input/Result.h"

namespace qm::input {

// The input system: lists the attached keyboards, mice and game controllers and opens
// devices on them. Backends: "sdl" (the real one) and "scripted" (events fed by a test).
// Main thread only.
class InputSystem {
public:
    virtual ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Opens the platform's input; every other call answers NotInitialized before it.
    Result initialize();
    // Calls `found` for every attached device of the class until it answers false.
    Result enumDevices(DeviceClass deviceClass, const std::function<bool(const DeviceInstance&)>& found);
    Result createDevice(const Guid& instance, std::unique_ptr<Device>& out);

protected:
    InputSystem();
    DeviceHub& hub() { return *hub_; }
    // For the backend's destructor: devices still open lose their instances (releasing
    // what the backend holds for them) and then the backend.
    void detachBackend();
    virtual Result start() = 0;
    // Backend work for a device about to be made on an attached instance.
    virtual Result openDevice(const DeviceDescription& description) = 0;

private:
    std::shared_ptr<DeviceHub> hub_;
    bool initialized_ = false;
};

// The backend of that name, not yet initialised; null for an unknown name.
std::unique_ptr<InputSystem> createInputSystem(std::string_view backend);

} // namespace qm::input
