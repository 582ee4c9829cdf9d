/*
 * Keeps the attached devices with their current values and passes each event to the Device objects
 * made on that instance. An event goes into the stored values first and then to the devices, so a
 * device that asks for a value meanwhile gets the new one. The hub holds the Device objects as
 * plain pointers, so each must be removed before it is destroyed.
 */
#include "platform/input/DeviceHub.h"

#include "platform/input/Device.h"

#include <algorithm>

namespace qm::input {

void DeviceHub::attach(const DeviceDescription& description)
{
    // Values and objects share their indexes, so every object needs an entry here.
    Attached entry{description, {}};
    for (const DeviceObject& object : description.objects)
        entry.values.push_back(description.restValue(object.id.type));
    if (Attached* existing = findAttached(description.instance.instanceGuid))
        *existing = std::move(entry);
    else
        devices_.push_back(std::move(entry));
}

void DeviceHub::detach(const Guid& instance)
{
    std::erase_if(devices_, [&](const Attached& a) { return a.description.instance.instanceGuid == instance; });
    for (Device* device : live_)
        if (device->instanceGuid() == instance)
            device->unplug();
}

void DeviceHub::detachAll()
{
    while (!devices_.empty())
        detach(devices_.back().description.instance.instanceGuid);
}

const DeviceDescription* DeviceHub::find(const Guid& instance) const
{
    const Attached* a = findAttached(instance);
    // Points into the hub's vector, so a later attach or detach can invalidate it.
    return a ? &a->description : nullptr;
}

std::vector<const DeviceDescription*> DeviceHub::attached() const
{
    std::vector<const DeviceDescription*> out;
    for (const Attached& a : devices_)
        out.push_back(&a.description);
    return out;
}

void DeviceHub::setFocus(bool focused)
{
    // Set before the devices are told, so they already see the new focus. Gaining the focus
    // reacquires nothing.
    focused_ = focused;
    if (focused)
        return;
    for (Device* device : live_)
        device->loseFocus();
}

void DeviceHub::post(const Guid& instance, std::span<const ObjectValue> values, std::uint32_t timeMs)
{
    Attached* a = findAttached(instance);
    if (!a || values.empty())
        return;
    const auto& objects = a->description.objects;
    for (const ObjectValue& v : values) {
        auto it = std::find_if(objects.begin(), objects.end(), [&](const DeviceObject& o) { return o.id == v.object; });
        // Values for objects the device lacks are not stored, though the devices below still
        // receive the whole span.
        if (it != objects.end())
            a->values[it - objects.begin()] = v.value;
    }
    // One counter serves all devices, so sequence numbers order events across them; ignored posts
    // use none.
    const std::uint32_t sequence = ++sequence_;
    for (Device* device : live_)
        if (device->instanceGuid() == instance)
            device->receive(values, timeMs, sequence);
}

std::int32_t DeviceHub::value(const Guid& instance, ObjectId object) const
{
    const Attached* a = findAttached(instance);
    if (!a || (a->description.relativeAxes && isAxis(object.type)))
        return 0;
    const auto& objects = a->description.objects;
    auto it = std::find_if(objects.begin(), objects.end(), [&](const DeviceObject& o) { return o.id == object; });
    // An object the device lacks answers its rest value: -1 for a hat, 32768 for an absolute axis.
    return it == objects.end() ? a->description.restValue(object.type) : a->values[it - objects.begin()];
}

void DeviceHub::add(Device* device)
{
    live_.push_back(device);
}

void DeviceHub::remove(Device* device)
{
    std::erase(live_, device);
}

DeviceHub::Attached* DeviceHub::findAttached(const Guid& instance)
{
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const Attached& a) { return a.description.instance.instanceGuid == instance; });
    return it == devices_.end() ? nullptr : &*it;
}

const DeviceHub::Attached* DeviceHub::findAttached(const Guid& instance) const
{
    return const_cast<DeviceHub*>(this)->findAttached(instance);
}

} // namespace qm::input
