#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/DeviceDescription.h"
#include "platform/input/Result.h"

namespace qm::input {

class Device;

// What a backend does for its devices. Test backends also fail chosen calls and note calls.
class HubBackend {
public:
    virtual ~HubBackend() = default;
    // Brings in events that wait at the platform.
    virtual void pump() {}
    // An exclusive mouse hides and holds the pointer while acquired.
    virtual void grabMouse(bool) {}
    // Ok, or the failure chosen for this call of this device (by instance name).
    virtual Result injectedFailure(std::string_view, const std::string&) { return Result::Ok; }
    virtual void record(const std::string&) {}
};

// A new value of one object: motion for relative axes, the position for absolute axes
// and hats, 0x80 or 0 for buttons and keys.
struct ObjectValue {
    ObjectId object;
    std::int32_t value = 0;
};

// The attached devices with their objects' current values, the window focus, and the
// Device objects made on them, to which it hands each event. Main thread only.
class DeviceHub {
public:
    void setBackend(HubBackend* backend) { backend_ = backend; }
    HubBackend* backend() const { return backend_; }

    // Attaching an instance already attached replaces it.
    void attach(const DeviceDescription& description);
    // Its devices become unplugged.
    void detach(const Guid& instance);
    void detachAll();
    const DeviceDescription* find(const Guid& instance) const;
    std::vector<const DeviceDescription*> attached() const;

    bool focused() const { return focused_; }
    // Losing the focus takes acquisition from every foreground device.
    void setFocus(bool focused);

    // One event of one device; its data share one sequence number.
    void post(const Guid& instance, std::span<const ObjectValue> values, std::uint32_t timeMs);
    // The current value of an absolute object; relative axes answer 0.
    std::int32_t value(const Guid& instance, ObjectId object) const;

    void add(Device* device);
    void remove(Device* device);

private:
    struct Attached {
        DeviceDescription description;
        std::vector<std::int32_t> values; // by object index
    };
    Attached* findAttached(const Guid& instance);
    const Attached* findAttached(const Guid& instance) const;

    HubBackend* backend_ = nullptr;
    std::vector<Attached> devices_;
    std::vector<Device*> live_;
    bool focused_ = true;
    std::uint32_t sequence_ = 0;
};

} // namespace qm::input
