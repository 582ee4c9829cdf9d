#pragma once

#include "platform/input/InputSystem.h"
#include "platform/os/MainWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qm::input {

// Opens devices the way the engine does: cooperative level, format, 40-entry buffer,
// then acquire.
class InputFixture {
public:
    std::unique_ptr<Device> open(InputSystem& system, const Guid& instance, DataFormat format,
                                 std::uint32_t coopFlags = coop::NonExclusive | coop::Foreground);
    // Reads buffered data into a 500-item buffer; the result goes to `result` when given.
    static std::vector<DeviceObjectData> read(Device& device, Result* result = nullptr);
    // Every (offset, data) pair in order.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs(const std::vector<DeviceObjectData>& data);

    os::MainWindow window; // never created: the cooperative level only needs one to name
};

} // namespace qm::input
