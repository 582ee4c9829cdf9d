#include "script/TimerItem.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptHost.h"
#include "script/ScriptObjectPush.h"

#include <bit>
#include <cmath>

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

namespace {

// An infinite period is valid: such a timer waits for ever.
bool validPeriod(double period)
{
    return period >= TimerItem::kMinimumPeriod;
}

} // namespace

void TimerItem::guardPeriod(double period)
{
    period_ = period;
    if (!validPeriod(period)) {
        Log::error("Try to launch infinite timer loop [%s]", name_.c_str());
        loop_ = 0;
        period_ = 1.0;
        elapsed_ = 2.0;
    }
}

void TimerItem::set(double period)
{
    ++restarts_;
    elapsed_ = 0.0;
    guardPeriod(period);
}

// A negative period still means stopped; only the endless loop at 0 is guarded.
void TimerItem::setPeriod(double period)
{
    if (period < 0.0) {
        period_ = period;
        return;
    }
    guardPeriod(period);
    clampElapsed();
}

void TimerItem::setElapsed(double elapsed)
{
    elapsed_ = std::isnan(elapsed) ? 0.0 : elapsed;
    clampElapsed();
}

// Keeps the firing loop of one update bounded by the frame's step.
void TimerItem::clampElapsed()
{
    if (period_ >= 0.0 && elapsed_ > period_)
        elapsed_ = period_;
}

// The handler may release the timer (a game load): the timer lives until this ends.
void TimerItem::stop()
{
    const std::shared_ptr<TimerItem> keep = weak_from_this().lock();
    fire(S_EVENT_RELEASE);
    loop_ = 0;
    period_ = kStopped;
}

void TimerItem::retire()
{
    loop_ = 0;
    period_ = kStopped;
}

// A stopped or deleted timer stops firing even in the middle of a long frame. A looping
// timer fires at most for the whole periods elapsed when the update began, each time
// taking the period from whatever elapsed holds after its handler, so a handler that
// refills elapsed cannot loop; one that restarts its timer (set) waits a whole period.
void TimerItem::update(double gameStep, double realStep)
{
    if (period_ < 0.0 || std::isinf(period_))
        return;
    const std::shared_ptr<TimerItem> keep = weak_from_this().lock();
    elapsed_ += system_ ? realStep : gameStep;
    if (elapsed_ < period_)
        return;
    if (!loop_) {
        fire(S_EVENT_ACTION);
        return;
    }
    double budget = elapsed_;
    while (period_ > 0.0 && elapsed_ >= period_ && budget >= period_) {
        const double period = period_;
        const uint32_t restarts = restarts_;
        fire(S_EVENT_ACTION);
        budget -= period;
        if (period_ > 0.0 && restarts == restarts_)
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

// Saved values go through the setters' rules.
void TimerItem::restore(double elapsed, double period)
{
    elapsed_ = std::isnan(elapsed) ? 0.0 : elapsed;
    if (period < 0.0) {
        period_ = period;
        return;
    }
    if (!validPeriod(period)) {
        guardPeriod(period);
        return;
    }
    period_ = period;
    clampElapsed();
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
    const double elapsed = std::bit_cast<double>(reader.u64());
    const double period = std::bit_cast<double>(reader.u64());
    loop_ = reader.u8();
    reader.u8(); // in event: no handler runs while a game loads
    inEvent_ = 0;
    system_ = reader.u8();
    if (!reader.ok() || events_.read(stream) < 0)
        return -1;
    restore(elapsed, period);
    return stream.tell() - start;
}

} // namespace qm
