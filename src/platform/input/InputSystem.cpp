/*
 * Guards the calls on an input backend and opens devices on what the hub has attached. A backend
 * is picked by name and started through initialize(); until that succeeds, enumeration and
 * creation are refused. Devices share ownership of the hub, so they may outlive the system that
 * made them.
 */
#include "platform/input/InputSystem.h"

#include "platform/input/scripted/ScriptedInput.h"
#include "platform/input/sdl/SdlInput.h"

namespace qm::input {
namespace {

bool inClass(DeviceClass deviceClass, std::uint32_t type)
{
    switch (deviceClass) {
    case DeviceClass::Pointer:
        return type == devtype::Mouse;
    case DeviceClass::Keyboard:
        return type == devtype::Keyboard;
    case DeviceClass::GameController:
        return type >= devtype::Joystick && type <= devtype::Flight;
    default:
        return true;
    }
}

} // namespace

InputSystem::InputSystem() : hub_(std::make_shared<DeviceHub>()) {}

InputSystem::~InputSystem()
{
    // The hub can live on in open devices, so its plain backend pointer must be cleared.
    hub_->setBackend(nullptr);
}

void InputSystem::detachBackend()
{
    hub_->detachAll();
    hub_->setBackend(nullptr);
}

Result InputSystem::initialize()
{
    if (initialized_)
        return Result::NoEffect;
    const Result r = start();
    // A failed start leaves this false, so initialize() may be called again.
    initialized_ = succeeded(r);
    return r;
}

Result InputSystem::enumDevices(DeviceClass deviceClass, const std::function<bool(const DeviceInstance&)>& found)
{
    if (!initialized_)
        return Result::NotInitialized;
    // The list holds pointers into the hub, so `found` must not cause an attach or detach.
    // Stopping early still answers Ok.
    for (const DeviceDescription* d : hub_->attached())
        if (inClass(deviceClass, d->type()) && !found(d->instance))
            break;
    return Result::Ok;
}

Result InputSystem::createDevice(const Guid& instance, std::unique_ptr<Device>& out)
{
    // Cleared first, so every failure leaves the caller with null.
    out.reset();
    if (!initialized_)
        return Result::NotInitialized;
    const DeviceDescription* description = hub_->find(instance);
    if (!description)
        return Result::DeviceNotRegistered;
    if (Result r = openDevice(*description); failed(r))
        return r;
    out = std::make_unique<Device>(hub_, *description);
    return Result::Ok;
}

std::unique_ptr<InputSystem> createInputSystem(std::string_view backend)
{
    if (backend == "sdl")
        return std::make_unique<SdlInput>();
    if (backend == "scripted")
        return std::make_unique<ScriptedInput>();
    return nullptr;
}

} // namespace qm::input
