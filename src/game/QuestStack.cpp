/*
 * Keeps the pending quest calls and moves groups of them to and from named backups. requestRun
 * counts a request and lets QuestLogic::runStack consume the calls from the back of the list.
 * popToBackup and pushFromBackup are inverse moves, and both rely on the backups staying sorted by
 * name.
 */
#include "game/QuestStack.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "game/QuestLogic.h"

#include <algorithm>

namespace qm {

namespace {

void trace(const char* format, const QuestCallRecord& record)
{
    const QuestCall& c = record.call;
    Log::questInfo(format, c.name.c_str(), c.args[0].c_str(), c.args[1].c_str(), c.args[2].c_str());
}

bool nameBefore(const QuestBackup& backup, const std::string& name)
{
    return backup.name < name;
}

} // namespace

bool QuestStack::requestRun(QuestLogic& logic)
{
    if (logic.tracing())
        Log::scriptInfo("Q:run(%i cmds, %i commands on stack);", pending, int32_t(calls.size()));
    // Counted before the running test, so a request made by a quest function is picked up by the
    // runStack loop already in progress.
    ++pending;
    if (flags & kRunning)
        return false;
    return logic.runStack();
}

QuestBackup* QuestStack::findBackup(const std::string& name)
{
    // The pointer returned leads into the vector and is invalid once a backup is added or removed.
    const auto at = std::lower_bound(backups.begin(), backups.end(), name, nameBefore);
    return at != backups.end() && at->name == name ? &*at : nullptr;
}

bool QuestStack::popToBackup(const char* name, bool questLog)
{
    const std::string key = fixedText(name ? name : "");
    if (flags & kPopping)
        return Log::error("Can't pop function [%s] : Wait until current pop gone done", key.c_str());
    flags |= kPopping;
    auto at = std::lower_bound(backups.begin(), backups.end(), key, nameBefore);
    if (at != backups.end() && at->name == key) {
        if (questLog)
            Log::info("Discard old function [%s]: Already in backup functions repository", key.c_str());
        // erase returns the following position, which is still the sorted place for the key, so no
        // second search is needed.
        at = backups.erase(at);
    }
    QuestBackup& backup = *backups.insert(at, QuestBackup{key, {}});
    if (calls.empty() && questLog)
        Log::questInfo("Warning: Can't pop commands [%s]: Stack is empty (create zero function backup)", key.c_str());
    // An event's calls lie with their first on top, so groups 0, 2, 1 from bottom to top are taken
    // as 1, 2, 0, and the pop ends there. Without a group 0 record the whole stack is moved.
    while (!calls.empty()) {
        QuestCallRecord record = std::move(calls.back());
        calls.pop_back();
        if (questLog)
            trace("POP quest function %s(%s,%s,%s)", record);
        const bool alone = record.group == 0;
        backup.calls.push_back(std::move(record));
        if (alone)
            break;
    }
    flags &= ~kPopping;
    return true;
}

bool QuestStack::pushFromBackup(const char* name, bool questLog)
{
    const std::string key = fixedText(name ? name : "");
    const auto at = std::lower_bound(backups.begin(), backups.end(), key, nameBefore);
    if (at == backups.end() || at->name != key)
        return Log::error("Can't push quest stack function [%s]: backup functions repository lookup failed",
                          key.c_str());
    // Taking from the back reverses the pop: a backup of 1, 2, 0 is pushed as 0, 2, 1, leaving 1
    // on top again.
    while (!at->calls.empty()) {
        if (questLog)
            trace("PUSH quest function %s(%s,%s,%s)", at->calls.back());
        calls.push_back(std::move(at->calls.back()));
        at->calls.pop_back();
    }
    backups.erase(at);
    return true;
}

void QuestStack::clear()
{
    // When this happens during a run, runStack finds calls empty on its next pass and zeroes
    // pending itself.
    calls.clear();
    backups.clear();
    current = QuestCallRecord{};
}

} // namespace qm
