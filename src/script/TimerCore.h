#pragma once

#include "core/time/FrameTimeStep.h"
#include "script/TimerItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class DataStream;
class ScriptHost;

// A set of named timers, updated once per frame: the global set and one per scene.
class TimerCore : public ScriptReferable<TimerCore> {
public:
    static constexpr const char* kClassName = "TimerCore";

    explicit TimerCore(ScriptHost* host);
    ~TimerCore();
    TimerCore(const TimerCore&) = delete;
    TimerCore& operator=(const TimerCore&) = delete;

    TimerItem* create(const char* name, double period) { return add(name, period, false); }
    TimerItem* createSystem(const char* name, double period) { return add(name, period, true); }
    // Exact name, compared as stored (cut to 127 characters); null when absent.
    TimerItem* find(const char* name) const;
    // The script lookup: logs a missing timer.
    TimerItem* get(const char* name) const;
    bool test(const char* name) const { return find(name) != nullptr; }
    // The script "delete": stops the timer so that the next update removes it.
    bool remove(const char* name);
    size_t count() const { return items_.size(); }
    TimerItem* at(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

    // Game time for ordinary timers, real time for system timers.
    void update(const FrameTimeStep& step) { update(step.game.step, step.real.step); }
    void update(double gameStep, double realStep);
    void removeAt(size_t index);
    void deleteAll();

    bool debug() const { return debug_ != 0; }
    void setDebug(bool debug) { debug_ = debug ? 1 : 0; }

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

private:
    TimerItem* add(const char* name, double period, bool system);
    size_t indexOf(const TimerItem* item) const;

    ScriptHost* host_;
    std::vector<std::shared_ptr<TimerItem>> items_;
    uint8_t debug_ = 0;
};

} // namespace qm
