/*
 * Models one input device with set-up, acquisition and reading. A data format must be set before
 * acquire, and format and buffer size cannot change while acquired. Incoming values reach receive,
 * which updates the state record and, if buffering is on, a bounded queue; getDeviceState and
 * getDeviceData read these after pumping the backend. Losing focus or the device ends the
 * acquisition and sets lost_, which the next read reports once as InputLost. Many calls also pass
 * through the backend, which can inject failures and record results.
 */
#include "platform/input/Device.h"

#include "platform/input/DeviceHub.h"

#include <algorithm>

namespace qm::input {
namespace {

// Gives text such as "EXCLUSIVE|FOREGROUND" for the call record; bits without a name are left out.
std::string coopText(std::uint32_t flags)
{
    static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
        {coop::Exclusive, "EXCLUSIVE"}, {coop::NonExclusive, "NONEXCLUSIVE"}, {coop::Foreground, "FOREGROUND"},
        {coop::Background, "BACKGROUND"}, {coop::NoWinKey, "NOWINKEY"}};
    std::string text;
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
            text += (text.empty() ? "" : "|") + std::string(name);
    return text.empty() ? "0" : text;
}

const char* formatName(DataFormat format)
{
    // Indexed by the enum's value, so the order must follow DataFormat.
    static constexpr const char* kNames[] = {"none", "mouse", "keyboard", "joystick"};
    return kNames[static_cast<int>(format)];
}

// Motion sums wrap as the platform's 32-bit fields do, never overflowing.
std::int32_t addWrapping(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool exactlyOne(std::uint32_t flags, std::uint32_t a, std::uint32_t b)
{
    return ((flags & a) != 0) != ((flags & b) != 0);
}

// Axes are numbered by their running position among the device's axes, other objects by their own
// index. Whatever is neither axis nor point of view is reported as a push button, keys included.
std::uint32_t objectTypeBits(const DeviceDescription& d, const DeviceObject& o, std::uint32_t ordinal)
{
    if (isAxis(o.id.type))
        return (d.relativeAxes ? objtype::RelativeAxis : objtype::AbsoluteAxis) | objtype::instance(ordinal);
    if (o.id.type == ObjectType::Pov)
        return objtype::Pov | objtype::instance(o.id.index);
    return objtype::PushButton | objtype::instance(o.id.index);
}

} // namespace

Device::Device(std::shared_ptr<DeviceHub> hub, const DeviceDescription& description)
    : hub_(std::move(hub)), description_(description)
{
    // The hub is given a plain pointer, which the destructor takes back; the shared hub_ keeps the
    // hub alive until then.
    hub_->add(this);
}

Device::~Device()
{
    // Ends the acquisition first, so an exclusive mouse does not stay grabbed after the device is
    // gone.
    if (acquired_)
        endAcquisition();
    record("release", Result::Ok);
    hub_->remove(this);
}

Result Device::getCapabilities(DeviceCaps& out)
{
    if (Result r = failure("getCapabilities"); failed(r))
        return r;
    out = description_.caps();
    return Result::Ok;
}

Result Device::enumObjects(const std::function<bool(const DeviceObjectInstance&)>& found)
{
    if (Result r = failure("enumObjects"); failed(r))
        return r;
    std::uint32_t axes = 0;
    for (std::size_t i = 0; i < description_.objects.size(); ++i) {
        const DeviceObject& o = description_.objects[i];
        // Offsets in the device's own layout: four bytes per object, in this order.
        DeviceObjectInstance instance{o.id.type, static_cast<std::uint32_t>(4 * i),
                                      objectTypeBits(description_, o, axes), o.name};
        // Counted after the instance is built, so the first axis gets number 0.
        axes += isAxis(o.id.type) ? 1 : 0;
        // Stopping early is the callback's choice and still counts as success.
        if (!found(instance))
            break;
    }
    return Result::Ok;
}

Result Device::setCooperativeLevel(const os::MainWindow* window, std::uint32_t flags)
{
    const std::string call = "setCooperativeLevel " + coopText(flags);
    // One flag from each pair is required: both or neither is refused. A refused call leaves the
    // earlier level in force.
    if (!exactlyOne(flags, coop::Exclusive, coop::NonExclusive) || !exactlyOne(flags, coop::Foreground, coop::Background))
        return record(call, Result::InvalidParam);
    // The window is just tested for null here and not kept; focus is asked of the hub in acquire.
    if (!window && (flags & (coop::Exclusive | coop::Foreground)))
        return record(call, Result::InvalidParam);
    const std::uint32_t type = description_.type();
    if ((flags & coop::Exclusive) && (flags & coop::Background) && (type == devtype::Mouse || type == devtype::Keyboard))
        return record(call, Result::Unsupported);
    coop_ = flags;
    return record(call, Result::Ok);
}

Result Device::setDataFormat(DataFormat format)
{
    const std::string call = std::string("setDataFormat ") + formatName(format);
    if (Result r = failure("setDataFormat"); failed(r))
        return record(call, r);
    if (acquired_)
        return record(call, Result::Acquired);
    if (format == DataFormat::None)
        return record(call, Result::InvalidParam);
    format_ = format;
    // Keeps state_ exactly as long as the format's record, which store, wideAt and readState rely
    // on for their offsets.
    state_.assign(dataSize(format), 0);
    return record(call, Result::Ok);
}

Result Device::setBufferSize(std::uint32_t entries)
{
    const std::string call = "setBufferSize " + std::to_string(entries);
    if (Result r = failure("setBufferSize"); failed(r))
        return record(call, r);
    if (acquired_)
        return record(call, Result::Acquired);
    // Zero turns buffering off: receive then queues nothing and getDeviceData answers NotBuffered.
    bufferSize_ = entries;
    return record(call, Result::Ok);
}

Result Device::acquire()
{
    // A repeated acquire must not reach the code below, which would drop queued data and reload
    // the state.
    if (acquired_)
        return Result::NoEffect;
    if (unplugged_)
        return record("acquire", Result::Unplugged);
    if (format_ == DataFormat::None)
        return record("acquire", Result::InvalidParam);
    if ((coop_ & coop::Foreground) && !hub_->focused())
        return record("acquire", Result::OtherAppHasPriority);
    acquired_ = true;
    lost_ = false;
    overflow_ = false;
    // Starts with an empty queue but with the hub's current values, so a key already held shows in
    // the state without a buffered event.
    buffer_.clear();
    loadState();
    if (exclusiveMouse() && hub_->backend())
        hub_->backend()->grabMouse(true);
    return record("acquire", Result::Ok);
}

Result Device::unacquire()
{
    // Cleared even when not acquired, so after an explicit unacquire the next read says
    // NotAcquired, not InputLost.
    lost_ = false;
    if (!acquired_)
        return Result::NoEffect;
    endAcquisition();
    return record("unacquire", Result::Ok);
}

Result Device::poll()
{
    if (Result r = readCheck(); failed(r))
        return r;
    pump();
    // The backend is pumped in either case; NoEffect just tells that the device needs no polling.
    return description_.polled ? Result::Ok : Result::NoEffect;
}

Result Device::getDeviceData(std::span<DeviceObjectData> items, std::uint32_t& count)
{
    count = 0;
    // Tested before readCheck, so a call on an unbuffered device does not use up the one InputLost
    // report.
    if (bufferSize_ == 0)
        return Result::NotBuffered;
    if (Result r = readCheck(); failed(r))
        return r;
    pump();
    // Hands out the oldest entries first and keeps the rest: with 10 queued and room for 4, 6 stay
    // for the next call.
    const std::size_t n = std::min(items.size(), buffer_.size());
    std::copy_n(buffer_.begin(), n, items.begin());
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
    count = static_cast<std::uint32_t>(n);
    // An overflow is reported once, and the entries returned with it are still valid.
    const bool overflowed = overflow_;
    overflow_ = false;
    return overflowed ? BufferOverflow : Result::Ok;
}

Result Device::getDeviceState(MouseState& out)
{
    return readState<16>(DataFormat::Mouse, out);
}

Result Device::getDeviceState(KeyboardState& out)
{
    return readState<256>(DataFormat::Keyboard, out);
}

Result Device::getDeviceState(JoystickState& out)
{
    return readState<80>(DataFormat::Joystick, out);
}

// N must equal dataSize(format), as the span covers the whole of state_. Relative axes are set to
// zero after the read, so each read gives the motion since the last one: moves of 3 and 4 read as
// 7, then as 0. Buttons keep their values.
template <std::size_t N, typename State>
Result Device::readState(DataFormat format, State& out)
{
    if (format_ != format)
        return Result::InvalidParam;
    if (Result r = readCheck(); failed(r))
        return r;
    pump();
    input::readState(std::span<const std::uint8_t, N>(state_.data(), N), out);
    if (description_.relativeAxes)
        for (const DeviceObject& o : description_.objects)
            if (auto offset = offsetOf(format_, o.id); offset && isAxis(o.id.type))
                store(*offset, o.id.type, 0);
    return Result::Ok;
}

void Device::receive(std::span<const ObjectValue> values, std::uint32_t timeMs, std::uint32_t sequence)
{
    if (!acquired_)
        return;
    for (const ObjectValue& v : values) {
        auto offset = offsetOf(format_, v.object);
        if (!offset)
            continue;
        const bool relative = description_.relativeAxes && isAxis(v.object.type);
        // The state record sums relative motion, while the queue below gets the single change. The
        // state is updated even when the queue is full.
        store(*offset, v.object.type, relative ? addWrapping(wideAt(*offset), v.value) : v.value);
        if (bufferSize_ == 0)
            continue;
        if (buffer_.size() >= bufferSize_) {
            overflow_ = true; // the newest data are the ones lost
            continue;
        }
        buffer_.push_back({*offset, static_cast<std::uint32_t>(v.value), timeMs, sequence});
    }
}

void Device::loseFocus()
{
    // A background device keeps its input when focus goes.
    if (!acquired_ || !(coop_ & coop::Foreground))
        return;
    endAcquisition();
    lost_ = true;
    record("lost", Result::InputLost);
}

void Device::unplug()
{
    unplugged_ = true;
    if (!acquired_)
        return;
    endAcquisition();
    // Set after the acquisition ends, so the next read gives InputLost and later ones NotAcquired;
    // acquire answers Unplugged.
    lost_ = true;
}

Result Device::failure(const char* call) const
{
    HubBackend* backend = hub_->backend();
    // Without a backend nothing is injected and the call goes on.
    return backend ? backend->injectedFailure(call, description_.instance.instanceName) : Result::Ok;
}

// Returns the result it was given, so callers can record and return in one statement.
Result Device::record(const std::string& call, Result result) const
{
    if (HubBackend* backend = hub_->backend())
        backend->record(description_.instance.instanceName + "." + call + " -> " + resultName(result));
    return result;
}

Result Device::readCheck()
{
    if (acquired_)
        return Result::Ok;
    if (!lost_)
        return Result::NotAcquired;
    // Clearing the flag makes InputLost a one-time answer.
    lost_ = false;
    return Result::InputLost;
}

void Device::pump() const
{
    if (HubBackend* backend = hub_->backend())
        backend->pump();
}

void Device::endAcquisition()
{
    acquired_ = false;
    // Relies on coop_ to tell whether the mouse was grabbed; state_ and buffer_ are left as they
    // are.
    if (exclusiveMouse() && hub_->backend())
        hub_->backend()->grabMouse(false);
}

void Device::loadState()
{
    // Zeroes first, so places in the record for objects this device lacks read as 0.
    std::fill(state_.begin(), state_.end(), 0);
    for (const DeviceObject& o : description_.objects)
        if (auto offset = offsetOf(format_, o.id))
            store(*offset, o.id.type, hub_->value(instanceGuid(), o.id));
}

// The offset must come from offsetOf for the current format, or the write may leave state_. Narrow
// objects keep just the low byte; wide ones are stored low byte first, so -2 becomes FE FF FF FF
// on any host.
void Device::store(std::uint32_t offset, ObjectType type, std::int32_t value)
{
    if (!isWide(type)) {
        state_[offset] = static_cast<std::uint8_t>(value);
        return;
    }
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        state_[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// The inverse of the wide case in store; receive uses it to add to a relative axis.
std::int32_t Device::wideAt(std::uint32_t offset) const
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(state_[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

bool Device::exclusiveMouse() const
{
    return (coop_ & coop::Exclusive) && description_.type() == devtype::Mouse;
}

} // namespace qm::input
