#include "script/TimerItem.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptHost.h"
#include "script/ScriptObjectPush.h"

#include <bit>

namespace qm {

TimerItem::TimerItem(ScriptHost* host, const char* name, double period, bool system) : host_(host)
{
    if (!name) {
        Log::scriptError("Can't create timer with NULL name!!!");
        name_ = "ERROR TIMER!!!";
    } else {
        name_ = std::string(name).substr(0, kNameLimit);
    }
    set(period);
    system_ = system ? 1 : 0;
}

TimerItem::TimerItem(ScriptHost* host) : host_(host) {}

void TimerItem::guardPeriod(double period)
{
    period_ = period;
    if (period < kMinimumPeriod) {
        Log::error("Try to launch infinite timer loop [%s]", name_.c_str());
        loop_ = 0;
        period_ = 1.0;
        elapsed_ = 2.0;
    }
}

void TimerItem::set(double period)
{
    elapsed_ = 0.0;
    guardPeriod(period);
}

// A negative period still means stopped; only the endless loop at 0 is guarded.
void TimerItem::setPeriod(double period)
{
    if (period < 0.0)
        period_ = period;
    else
        guardPeriod(period);
}

void TimerItem::stop()
{
    fire(S_EVENT_RELEASE);
    loop_ = 0;
    period_ = kStopped;
}

void TimerItem::retire()
{
    loop_ = 0;
    period_ = kStopped;
}

// A stopped or deleted timer stops firing even in the middle of a long frame.
void TimerItem::update(double gameStep, double realStep)
{
    if (period_ < 0.0)
        return;
    elapsed_ += system_ ? realStep : gameStep;
    if (elapsed_ < period_)
        return;
    if (!loop_) {
        fire(S_EVENT_ACTION);
        return;
    }
    while (period_ > 0.0 && elapsed_ >= period_) {
        fire(S_EVENT_ACTION);
        if (period_ > 0.0)
            elapsed_ -= period_;
    }
}

// The timer stays alive through its own handler even when the handler deletes it.
bool TimerItem::fire(int32_t slot)
{
    if (!host_)
        return true;
    const std::shared_ptr<TimerItem> keep = weak_from_this().lock();
    const uint8_t previous = inEvent_;
    inEvent_ = 1;
    const bool answer = events_.fire(*host_, slot, ref());
    inEvent_ = previous;
    return answer;
}

ScriptObjectRef TimerItem::ref()
{
    return makeScriptObjectRef(this, kClassName, name_.c_str());
}

int32_t TimerItem::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.u16(uint16_t(name_.size())).bytes(name_.data(), int32_t(name_.size()));
    writer.u64(std::bit_cast<uint64_t>(elapsed_)).u64(std::bit_cast<uint64_t>(period_));
    writer.u8(loop_).u8(inEvent_).u8(system_);
    if (!writer.ok())
        return writer.result();
    const int32_t events = events_.write(stream);
    return events < 0 ? events : writer.result() + events;
}

int32_t TimerItem::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    const uint16_t length = reader.u16();
    if (length > kNameLimit || !reader.fits(length, 1))
        return -1;
    name_.assign(length, '\0');
    reader.bytes(name_.data(), length);
    elapsed_ = std::bit_cast<double>(reader.u64());
    period_ = std::bit_cast<double>(reader.u64());
    loop_ = reader.u8();
    inEvent_ = reader.u8();
    system_ = reader.u8();
    if (!reader.ok() || events_.read(stream) < 0)
        return -1;
    return stream.tell() - start;
}

} // namespace qm
