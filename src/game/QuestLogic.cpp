#include "game/QuestLogic.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "game/QuestDataManager.h"
#include "script/ScriptHost.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

constexpr char kPrefix[] = "quest_";

// The quest functions after which a run ends even with requests left.
bool stopsRun(const char* name)
{
    return std::strcmp(name, "call") == 0;
}

// The name cut to its field, terminated, into a buffer of kQuestCallNameSize bytes.
void copyCallName(const std::string& name, char* out)
{
    const size_t length = std::min(name.size(), kQuestCallNameSize - 1);
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

bool QuestLogic::runStack()
{
    if (stack.pending == 0 || (stack.flags & QuestStack::kRunning))
        return false;
    stack.flags |= QuestStack::kRunning;
    // The quest functions run while the stack is walked: a load they ask for would clear it,
    // and the script host refuses it (each function is a call of its own).
    while (stack.pending > 0) {
        if (stack.calls.empty()) {
            stack.pending = 0;
            break;
        }
        stack.current = std::move(stack.calls.back());
        stack.calls.pop_back();
        // The call may replace current (a condition test does): its name is kept aside.
        char name[kQuestCallNameSize];
        copyCallName(stack.current.call.name, name);
        const int32_t pending = stack.pending;
        if (!callFunction(stack.current.call, false)) {
            if (stack.pending == pending)
                ++stack.pending;
            Log::questError("------------------------------- QUEST CRITICAL ERROR -----------------------------(%s)----",
                            name);
        }
        --stack.pending;
        if (stopsRun(name))
            break;
    }
    stack.flags &= ~QuestStack::kRunning;
    return true;
}

bool QuestLogic::callFunction(const QuestCall& call, bool test)
{
    // Call names hold at most 63 characters: the script name fits without an allocation.
    char function[sizeof(kPrefix) + kQuestCallNameSize];
    std::memcpy(function, kPrefix, sizeof(kPrefix) - 1);
    copyCallName(call.name, function + sizeof(kPrefix) - 1);
    // The function may change the record the call lives in: a trace shows the call as run,
    // so it is copied first when tracing is on.
    const QuestCall* traced = &call;
    QuestCall copy;
    if (tracing()) {
        copy = call;
        traced = &copy;
    }
    const bool result = host_ && (test ? host_->testFunction(function) : host_->run(function));
    if (tracing())
        Log::questInfo("QCALL> %s(%s,%s,%s)=%s", traced->name.c_str(), traced->args[0].c_str(),
                       traced->args[1].c_str(), traced->args[2].c_str(), result ? "TRUE" : "FALSE");
    return result;
}

bool QuestLogic::selectQuest(const char* name)
{
    const std::string wanted = fixedText(orEmpty(name), kQuestNameSize);
    bool found = false;
    if (data_)
        found = data_->createContext(wanted.c_str(), state);
    else
        Log::questError("Can't create quest context with name [%s]: NOT found", wanted.c_str());
    if (!found && (flags & kDebug))
        Log::scriptError("Can't select quest [%s]: Quest NOT found", wanted.c_str());
    for (const QuestValue& value : findValues(wanted).values)
        applyActionValue(value);
    return found;
}

bool QuestLogic::callEvent(const char* name)
{
    const std::string wanted = orEmpty(name);
    if (tracing())
        Log::questInfo("Call quest event [%s]", wanted.c_str());
    for (const QuestFunction& function : state.functions) {
        if (function.name != wanted)
            continue;
        if (tracing())
            Log::questInfo("QEVENT> %s:%s()", state.name.c_str(), function.name.c_str());
        pushCalls(function.calls, std::string(), function.name);
        return true;
    }
    return Log::questError("Q: Error: Unknown event [%s] in quest [%s].", wanted.c_str(), state.name.c_str());
}

void QuestLogic::pushCalls(const std::vector<QuestCall>& calls, const std::string& object, const std::string& source)
{
    for (size_t i = calls.size(); i-- > 0;)
        stack.calls.push_back(QuestCallRecord{int32_t(i + 1), calls[i], object, source});
}

void QuestLogic::pushCall(const char* name, const char* arg1, const char* arg2)
{
    QuestCallRecord record;
    record.call.name = fixedText(orEmpty(name), kQuestCallNameSize);
    record.call.args[0] = orEmpty(arg1);
    record.call.args[1] = orEmpty(arg2);
    record.object = stack.current.object;
    record.source = stack.current.source;
    stack.calls.push_back(std::move(record));
}

void QuestLogic::clearState()
{
    state.clear();
    stack.clear();
    values.clear();
}

void QuestLogic::releaseStacks()
{
    stack.clear();
}

} // namespace qm
