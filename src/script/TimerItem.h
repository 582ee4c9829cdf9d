#pragma once

#include "script/ScriptEvents.h"
#include "script/ScriptReferable.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class DataStream;
class ScriptHost;

// One named timer: waits for its period, then fires its "onAction" handler,
// once or repeatedly. Ordinary timers count game time, system timers real time.
class TimerItem : public std::enable_shared_from_this<TimerItem>, public ScriptReferable<TimerItem> {
public:
    static constexpr size_t kNameLimit = 127;
    static constexpr double kStopped = -1.0;
    static constexpr double kMinimumPeriod = 0.0001;
    static constexpr const char* kClassName = "Timer";

    // A null name gives the timer "ERROR TIMER!!!" after its message.
    TimerItem(ScriptHost* host, const char* name, double period, bool system);
    // An empty timer, filled by read.
    explicit TimerItem(ScriptHost* host);

    const std::string& name() const { return name_; }
    double elapsed() const { return elapsed_; }
    // NaN counts as 0; a running timer's elapsed never exceeds its period (it fires at the next update).
    void setElapsed(double elapsed);
    double period() const { return period_; }
    bool loop() const { return loop_ != 0; }
    void setLoop(bool loop) { loop_ = loop ? 1 : 0; }
    bool inEvent() const { return inEvent_ != 0; }
    bool system() const { return system_ != 0; }
    ScriptEvents& events() { return events_; }

    // Restarts with a new period; a period below kMinimumPeriod (or NaN) fires once at
    // the next update; an infinite one never fires.
    void set(double period);
    // The script property: the same guard as set, elapsed kept.
    void setPeriod(double period);
    void stop();
    void update(double gameStep, double realStep);
    bool fire(int32_t slot);
    // Marks the timer stopped without calling handlers, before it is deleted.
    void retire();
    // Fired one-shot and stopped timers; a looping timer whose handler refilled elapsed
    // fires again at the next update instead.
    bool due() const { return period_ < 0.0 || (!loop_ && elapsed_ >= period_ && !std::isinf(period_)); }

    bool setEvent(int32_t slot, const char* name) { return events_.set(slot, name, ref()); }
    ScriptObjectRef ref();

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

private:
    void guardPeriod(double period);
    void clampElapsed();
    void restore(double elapsed, double period);

    ScriptHost* host_;
    std::string name_;
    double elapsed_ = 0.0;
    double period_ = kStopped;
    uint8_t loop_ = 0;
    uint8_t inEvent_ = 0;
    uint8_t system_ = 0;
    ScriptEvents events_;
    // Counts set() calls: a handler that restarts its timer keeps elapsed at 0.
    uint32_t restarts_ = 0;
};

} // namespace qm
