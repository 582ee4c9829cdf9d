/*
 * Shared steps for the input tests: one helper brings a device to the acquired state, one empties
 * its buffer, and one reduces the items to plain pairs that a test can compare in a single
 * expression.
 */
#include "InputFixture.h"

namespace qm::input {

std::unique_ptr<Device> InputFixture::open(InputSystem& system, const Guid& instance, DataFormat format,
                                           std::uint32_t coopFlags)
{
    std::unique_ptr<Device> device;
    EXPECT_EQ(system.createDevice(instance, device), Result::Ok);
    // EXPECT does not leave the function, so a failed creation has to return before the device is
    // used.
    if (!device)
        return nullptr;
    EXPECT_EQ(device->setCooperativeLevel(&window, coopFlags), Result::Ok);
    EXPECT_EQ(device->setDataFormat(format), Result::Ok);
    // Must precede acquire, as an acquired device refuses a new buffer size.
    EXPECT_EQ(device->setBufferSize(40), Result::Ok);
    EXPECT_EQ(device->acquire(), Result::Ok);
    return device;
}

std::vector<DeviceObjectData> InputFixture::read(Device& device, Result* result)
{
    std::vector<DeviceObjectData> items(500);
    std::uint32_t count = 0;
    const Result r = device.getDeviceData(items, count);
    if (result)
        *result = r;
    items.resize(count);
    return items;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> InputFixture::pairs(const std::vector<DeviceObjectData>& data)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const DeviceObjectData& d : data)
        out.emplace_back(d.offset, d.data);
    return out;
}

} // namespace qm::input
