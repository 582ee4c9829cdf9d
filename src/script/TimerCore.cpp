/*
 * Owns the named timers of one set, advances them and drops the finished ones. update first runs
 * every timer, then removes those that are due; remove only stops a timer and leaves the erasing
 * to that second pass. Handlers may add timers or destroy the whole set during a pass, so update
 * and removeAt hold a shared pointer to the timer in hand and check a ScriptRef to the set
 * afterwards.
 */
#include "script/TimerCore.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptHost.h"
#include "script/ScriptRef.h"

#include <string_view>

namespace qm {
namespace {

// Name length, elapsed, period, three flags and 16 empty handler slots.
constexpr uint64_t kMinimalTimerSize = 2 + 8 + 8 + 3 + 2 * S_EVENT_COUNT;

} // namespace

TimerCore::TimerCore(ScriptHost* host) : host_(host) {}

TimerCore::~TimerCore()
{
    releaseScriptHandle();
    if (items_.empty())
        return;
    Log::error("Found unreleased timers:");
    for (size_t i = 0; i < items_.size(); ++i)
        Log::error("\t%i: [%s]", int(i), items_[i]->name().c_str());
    deleteAll();
}

// A null name is reported by the lookup and again by the new timer, which is named "ERROR TIMER!!!".
TimerItem* TimerCore::add(const char* name, double period, bool system)
{
    if (find(name)) {
        if (host_)
            host_->traceCall();
        Log::error("Cannot create timer [%s]. This identifier already in use", name);
        return nullptr;
    }
    // The period passes through float, so 0.1 is stored as about 0.1000000015.
    items_.push_back(std::make_shared<TimerItem>(host_, name, double(float(period)), system));
    return items_.back().get();
}

TimerItem* TimerCore::find(const char* name) const
{
    if (!name) {
        Log::scriptError("Can't find timer with NULL name.");
        return nullptr;
    }
    const std::string_view stored = std::string_view(name).substr(0, TimerItem::kNameLimit);
    for (const auto& item : items_) {
        if (item->name() == stored)
            return item.get();
    }
    return nullptr;
}

TimerItem* TimerCore::get(const char* name) const
{
    TimerItem* item = find(name);
    if (!item && name) {
        if (host_)
            host_->traceCall();
        Log::error(" Cannot find timer [%s]", name);
    }
    return item;
}

bool TimerCore::remove(const char* name)
{
    TimerItem* item = find(name);
    if (!item && !name)
        return false;
    if (host_ && (!item || item->inEvent()))
        host_->traceCall();
    if (!item)
        return Log::error(" Cannot delete timer [%s]. Timer with requested name not found", name);
    if (item->inEvent())
        return Log::error("Timer Core remove_element(): Timer '%s' CAN'T delete inside self event handler [%s]",
                          item->name().c_str(), item->events().get(S_EVENT_ACTION).c_str());
    // stop leaves a negative period, which makes the timer due, but the timer keeps its place in
    // the list and its name stays taken until update removes it.
    item->stop();
    return true;
}

// Timers created by handlers during the pass are updated in the same pass. A handler may
// release this core (its scene goes, a game loads): the walk ends at once.
void TimerCore::update(double gameStep, double realStep)
{
    const ScriptRef<TimerCore> self(this);
    for (size_t i = 0; i < items_.size(); ++i) {
        // A handler that adds a timer may reallocate the list, and one that calls deleteAll
        // empties it; the copy keeps this timer alive.
        const std::shared_ptr<TimerItem> item = items_[i];
        item->update(gameStep, realStep);
        if (!self.get())
            return;
    }
    for (size_t i = 0; i < items_.size();) {
        if (!items_[i]->due()) {
            ++i;
            continue;
        }
        // The index stays put, because removeAt moves the last timer into the freed slot and that
        // one must be checked too.
        removeAt(i);
        if (!self.get())
            return;
    }
}

void TimerCore::removeAt(size_t index)
{
    if (index >= items_.size())
        return;
    const std::shared_ptr<TimerItem> item = items_[index];
    if (item->inEvent()) {
        if (host_)
            host_->traceCall();
        Log::error("Timer Core remove(): Timer '%s' CAN'T delete inside self event handler: \r\n\r\nSCRIPT RECURSION????",
                   item->name().c_str());
    }
    const ScriptRef<TimerCore> self(this);
    item->fire(S_EVENT_RELEASE);
    item->retire();
    item->events().freeSlots();
    item->releaseScriptHandle();
    if (!self.get())
        return;
    // The release handler may have changed the list, so the old index can be stale or the timer
    // already gone.
    const size_t at = indexOf(item.get());
    if (at == items_.size())
        return;
    // Filling the gap with the last timer avoids shifting the others but changes the order:
    // removing A from A, B, C leaves C, B.
    items_[at] = std::move(items_.back());
    items_.pop_back();
}

size_t TimerCore::indexOf(const TimerItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item)
            return i;
    }
    return items_.size();
}

void TimerCore::deleteAll()
{
    if (debug_)
        Log::scriptInfo("Timer Core: All timers DELETED");
    // With the member emptied first, nothing reached during the loop finds the old timers in the
    // set. Release handlers are not fired here.
    std::vector<std::shared_ptr<TimerItem>> items = std::move(items_);
    items_.clear();
    // A timer whose handler runs now stays alive until the handler returns, refused to scripts.
    for (const auto& item : items) {
        item->retire();
        item->releaseScriptHandle();
    }
}

int32_t TimerCore::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.u32(uint32_t(items_.size()));
    int32_t total = writer.result();
    for (const auto& item : items_) {
        // A negative total is an error code and must be returned unchanged, so nothing more is
        // added to it.
        if (total < 0)
            break;
        const int32_t n = item->write(stream);
        total = n < 0 ? n : total + n;
    }
    return total;
}

int32_t TimerCore::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    const uint32_t count = reader.count(kMinimalTimerSize);
    if (!reader.ok())
        return -1;
    // The old timers go only once the count has been read; if a later timer fails, the ones read
    // before it stay in the set.
    deleteAll();
    items_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto item = std::make_shared<TimerItem>(host_);
        if (item->read(stream) < 0)
            return -1;
        items_.push_back(std::move(item));
    }
    return stream.tell() - start;
}

} // namespace qm
