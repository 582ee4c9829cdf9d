// The quest interpreter's actions on objects and the action values' hold on model zones.
#include "core/log/Log.h"
#include "game/QuestLogic.h"
#include "model/ModelActions.h"

namespace qm {

namespace {

// A std::string must not be built from a null pointer, so null names become empty ones.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

void listNames(const std::vector<std::string>& names)
{
    for (size_t i = 0; i < names.size(); ++i)
        Log::questError("%i/%i)\t\t%30s", int32_t(i), int32_t(names.size()), names[i].c_str());
}

void listActions(const QuestObject& entry)
{
    for (size_t i = 0; i < entry.actions.size(); ++i)
        Log::questError("%i/%i)\t\t%30s", int32_t(i), int32_t(entry.actions.size()), entry.actions[i].name.c_str());
}

// Switches the first zone of the given name. An empty name, or one that matches no zone, switches
// them all: with zones a and b, "b" changes b alone while "x" changes both.
void setZones(std::vector<ActionZone>& zones, const std::string& zone, bool enabled)
{
    const auto apply = [enabled](ActionZone& z) {
        z.flags = enabled ? (z.flags | ActionZone::kEnabled) : (z.flags & ~ActionZone::kEnabled);
    };
    for (ActionZone& z : zones) {
        if (!zone.empty() && z.name == zone)
            return apply(z);
    }
    for (ActionZone& z : zones)
        apply(z);
}

} // namespace

// Scripts run by the conditions may select another quest: the entries are walked as copies.
bool QuestLogic::forAll(const char* action, const char* message, bool report)
{
    const std::string name = orEmpty(action);
    if (tracing())
        Log::questInfo(message, name.c_str());
    const std::vector<QuestObject> entries = state.objects;
    bool any = false;
    // Goes from the last object to the first. runAction stands to the left of ||, so it still runs
    // for the remaining objects after one has succeeded.
    for (size_t i = entries.size(); i-- > 0;)
        any = runAction(name, entries[i], nullptr, report) || any;
    // With report off, runAction counts a missing action as handled, so this is reached only when
    // the quest has no objects. With report on, it also means that no object had the action for
    // all of its names.
    if (!any)
        Log::questError("Q: Error:  Unknown object [%s] in quest [%s].", "", state.name.c_str());
    return any;
}

bool QuestLogic::doActionForAll(const char* action)
{
    return forAll(action, "Do action [%s] for all possible objects", false);
}

bool QuestLogic::initActionForAll(const char* action)
{
    return forAll(action, "Recall action [%s] for all objects", true);
}

bool QuestLogic::doObjectAction(const char* object, const char* action)
{
    const std::string target = orEmpty(object);
    const std::string name = orEmpty(action);
    if (tracing())
        Log::questInfo("Recall action [%s] for object [%s]", name.c_str(), target.c_str());
    const std::vector<QuestObject> entries = state.objects;
    // The last entry that has both the name and the action wins. An entry with the name but
    // without the action logs its possible actions, and the search goes on.
    for (size_t i = entries.size(); i-- > 0;)
        if (runAction(name, entries[i], &target, true))
            return true;
    return Log::questError("Q: Error:  Unknown object [%s] in quest [%s].", target.c_str(), state.name.c_str());
}

// With an object, acts on that name alone and fails for an entry that does not have it. Without
// one, acts on each name of the entry and succeeds only if all of them did; actOn comes first in
// the && so that one failure does not skip the names after it.
bool QuestLogic::runAction(const std::string& action, const QuestObject& entry, const std::string* object,
                           bool report)
{
    if (object)
        return entry.hasName(*object) && actOn(action, entry, *object, report ? Report::Object : Report::None);
    bool result = true;
    for (const std::string& name : entry.names)
        result = actOn(action, entry, name, report ? Report::Entry : Report::None) && result;
    return result;
}

bool QuestLogic::actOn(const std::string& action, const QuestObject& entry, const std::string& object, Report report)
{
    // The object's mode can select a variant of the action: for action "open" and mode "night",
    // "open=night" is tried first and plain "open" only if that is absent.
    const std::string mode = findValue(findValues(state.name), object).mode;
    const QuestAction* found = entry.findAction(action + "=" + mode);
    if (!found)
        found = entry.findAction(action);
    if (found) {
        if (tracing())
            Log::questInfo("----------------------------- OBJECT [%s] ---------Call action [%s]", object.c_str(),
                           found->name.c_str());
        // Counts as handled even when no case holds and nothing is pushed.
        runCases(*found, object);
        return true;
    }
    if (report == Report::None)
        return true;
    if (report == Report::Object) {
        Log::questError("ERROR: Unknown quest action [%s] for object [%s]. Possible actions is:", action.c_str(),
                        object.c_str());
    } else {
        Log::questError("ERROR: Unknown quest action [%s] for objects:", action.c_str());
        listNames(entry.names);
        Log::questError("Possible actions is:");
    }
    listActions(entry);
    return false;
}

// Takes the first case whose rules hold and ignores those after it, so the order of the cases is
// their priority. Its calls go to pushCalls together with the object and the action name they
// belong to.
void QuestLogic::runCases(const QuestAction& action, const std::string& object)
{
    for (size_t i = 0; i < action.cases.size(); ++i) {
        const QuestCase& c = action.cases[i];
        if (!caseHolds(c, int32_t(i), action, object))
            continue;
        if (tracing()) {
            Log::questInfo("ACTION [%s] ->CASE [%s]%i", action.name.c_str(), c.name.c_str(), int32_t(i));
            Log::questInfo("RUN CASE [%s]", c.name.c_str());
        }
        pushCalls(c.calls, object, action.name);
        return;
    }
}

bool QuestLogic::caseHolds(const QuestCase& c, int32_t index, const QuestAction& action, const std::string& object)
{
    // Lines are alternatives, and the conditions within a line must all hold: lines {a, b} and {c}
    // mean (a and b) or c. A line without conditions holds at once; a case without lines does not
    // hold.
    for (size_t line = 0; line < c.lines.size(); ++line) {
        bool holds = true;
        for (const QuestCall& condition : c.lines[line].conditions) {
            // Set before the call, because a condition's script reads its object and arguments
            // from stack.current through the quest bindings.
            stack.current = QuestCallRecord{0, condition, object, action.name};
            if (!callFunction(condition, true)) {
                holds = false;
                break;
            }
        }
        if (holds) {
            if (tracing())
                Log::questInfo("USE RULE [OR] line %i in [%s]%i case", int32_t(line), c.name.c_str(), index);
            return true;
        }
    }
    return false;
}

void QuestLogic::setAction(const std::string& quest, const std::string& object, int32_t action)
{
    QuestValue& value = findValue(findValues(quest), object);
    // Setting the same value again leaves the model zones untouched.
    if (value.action == action)
        return;
    value.action = action;
    applyActionValue(value);
}

// Carries an action value over to the zones of the model named by its object. "door:left" means
// zone left of model door, "door" means all zones of door, and ":door:left" means zone left of
// model ":door". Names that begin with "action." have no model and are left out.
void QuestLogic::applyActionValue(const QuestValue& value)
{
    const std::string& name = value.object;
    if (name.starts_with("action."))
        return;
    // A ':' in the first place is part of the model name.
    const size_t colon = name.find(':', 1);
    const std::string model = name.substr(0, colon);
    const std::string zone = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    // Both the lookup itself and its answer may be null; the action is then only kept in the
    // value.
    std::vector<ActionZone>* zones = zones_ ? zones_(model) : nullptr;
    // Zero counts as enabled; only a negative action switches the zones off.
    if (zones)
        setZones(*zones, zone, value.action >= 0);
}

} // namespace qm
