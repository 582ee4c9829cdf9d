#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/input/DataFormat.h"
#include "platform/input/DeviceDescription.h"
#include "platform/input/DeviceStates.h"
#include "platform/input/Result.h"

namespace qm::os {
class MainWindow;
}

namespace qm::input {

class DeviceHub;
struct ObjectValue;

// One opened input device. Before it gives data it needs a data format and, for
// buffered data, a buffer size; then it is acquired. A foreground device loses
// acquisition when the window loses the focus: the next read answers InputLost, later
// ones NotAcquired, until it is acquired again. Data arrive only while acquired.
// Main thread only.
class Device {
public:
    Device(std::shared_ptr<DeviceHub> hub, const DeviceDescription& description);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Result getCapabilities(DeviceCaps& out);
    // Calls `found` for every object in order until it answers false.
    Result enumObjects(const std::function<bool(const DeviceObjectInstance&)>& found);
    // Flags from `coop`; a null window only with non-exclusive background.
    Result setCooperativeLevel(const os::MainWindow* window, std::uint32_t flags);
    Result setDataFormat(DataFormat format);
    // The number of data kept between reads; 0 turns buffering off.
    Result setBufferSize(std::uint32_t entries);
    Result acquire();
    Result unacquire();
    Result poll();
    // Takes up to items.size() of the oldest data; `count` says how many. BufferOverflow
    // (a success) when data were dropped since the last read because the buffer was full.
    Result getDeviceData(std::span<DeviceObjectData> items, std::uint32_t& count);
    // The immediate state, in the record of the format set; relative axes give the
    // motion since the last state read.
    Result getDeviceState(MouseState& out);
    Result getDeviceState(KeyboardState& out);
    Result getDeviceState(JoystickState& out);

    bool acquired() const { return acquired_; }
    const DeviceDescription& description() const { return description_; }

    // From the hub.
    const Guid& instanceGuid() const { return description_.instance.instanceGuid; }
    void receive(std::span<const ObjectValue> values, std::uint32_t timeMs, std::uint32_t sequence);
    void loseFocus();
    void unplug();

private:
    Result failure(const char* call) const;
    Result record(const std::string& call, Result result) const;
    // NotAcquired, or InputLost once after the acquisition was lost.
    Result readCheck();
    void pump() const;
    void endAcquisition();
    void loadState();
    void store(std::uint32_t offset, ObjectType type, std::int32_t value);
    std::int32_t wideAt(std::uint32_t offset) const;
    bool exclusiveMouse() const;
    template <std::size_t N, typename State>
    Result readState(DataFormat format, State& out);

    std::shared_ptr<DeviceHub> hub_;
    DeviceDescription description_;
    std::uint32_t coop_ = coop::NonExclusive | coop::Background;
    DataFormat format_ = DataFormat::None;
    std::uint32_t bufferSize_ = 0;
    bool acquired_ = false;
    bool lost_ = false;
    bool unplugged_ = false;
    bool overflow_ = false;
    std::deque<DeviceObjectData> buffer_;
    std::vector<std::uint8_t> state_;
};

} // namespace qm::input
