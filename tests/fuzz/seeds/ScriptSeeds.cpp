// Seeds of the script readers: variable texts and the trees compiled from them (as qm-varc
// does), a save's changed values, timers, event slots and the script API objects.
#include "Seeds.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "resources/FilePackageDBData.h"
#include "script/ScriptApiObjects.h"
#include "script/ScriptEvents.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableFormat.h"
#include "script/ScriptVariableText.h"
#include "script/TimerCore.h"
#include "script/TimerItem.h"

#include <string>

namespace qm::fuzz {
namespace {

// Turns two variable texts into seeds twice, as they stand and compiled to binary, then loads the
// compiled tree into globals, alters two values and stores the changes as a save. Timers and event
// slots are filled through their own classes and written out. A failure leaves that function
// early, but seeds already put stay on disk and the next function still runs.
const char* const kTree = "# every kind of item\n"
                          "system {\n  SF_ui_title = \"A \\\"quoted\\\" title\\n\"\n  wide = L\"wide text\"\n"
                          "  speed = 1.5\n  on = true\n  nothing = empty\n}\n"
                          "quests table {\n  row1 {\n    a = 1\n    b = \"x\"\n  }\n  row2 {\n    a = 2\n  }\n}\n";
const char* const kAttached = "@attach items.weapons\nsword {\n  speed = 2\n  name = \"sword\"\n}\n";

// Parses into a temporary root and writes one of two forms. A plain text is stored as the whole
// root node. An attached one is stored as a 16-bit path length, the path bytes and the first child
// without the root; a path such as items.weapons gives a length of 13.
bool compile(const char* text, bool attached, MemoryStream& out)
{
    ScriptVariable root("root", SVT_ARRAY);
    ScriptVariableText parser;
    if (!parser.parse(text, root))
        return false;
    StreamWriter writer(out);
    if (!attached)
        return ScriptVariableFormat::writeNode(writer, root);
    const std::string& path = parser.attachPath();
    writer.u16(uint16_t(path.size())).bytes(path.data(), int32_t(path.size()));
    // The empty check must come first, as front() on an empty container is undefined.
    return !root.children().empty() && ScriptVariableFormat::writeNode(writer, root.children().front());
}

void variables(Seeds& seeds)
{
    seeds.put("script_variable_text", "tree.vars", kTree);
    seeds.put("script_variable_text", "attached.vars", kAttached);
    MemoryStream tree;
    MemoryStream attached;
    if (!compile(kTree, false, tree) || !compile(kAttached, true, attached))
        return seeds.fail("variables");
    seeds.put("script_variables", "tree.ptxt4", bytesOf(tree));
    seeds.put("script_variables", "sword.txt4", bytesOf(attached));

    AppPaths paths;
    FilePackageDBData db(paths);
    ScriptGlobals globals(db);
    // Writing left the position at the end, so rewind before reading. The seed above did not
    // depend on it, since bytesOf copies from the start of the buffer.
    tree.setPosition(0);
    if (globals.readSingleFile(tree, "globals", 0) < 0)
        return seeds.fail("variables: the compiled tree does not load");
    // A missing name skips the change instead of failing the run. The new 4 differs from the 1.5
    // in kTree, so the save does not merely repeat the tree.
    if (ScriptVariable* speed = globals.root().get("system.speed")) {
        speed->setNumber(4.0f);
        speed->setChanged(true);
    }
    if (ScriptVariable* title = globals.root().get("system.SF_ui_title")) {
        title->setString("changed");
        title->setChanged(true);
    }
    MemoryStream changed;
    if (globals.writeChanged(changed) < 0)
        return seeds.fail("variables: changed values");
    seeds.put("script_variables", "changed.sav", bytesOf(changed));
}

void timers(Seeds& seeds)
{
    TimerCore timers(nullptr);
    TimerItem* shortOne = timers.create("short", 0.2);
    TimerItem* looping = timers.createSystem("looping", 1.0);
    // Both pointers are checked before looping is used below.
    if (!shortOne || !looping)
        return seeds.fail("timers");
    looping->setLoop(true);
    looping->setEvent(0, "onTick");
    // The step of 0.05 is shorter than both 0.2 and 1.0, so both timers are written partway
    // through.
    timers.update(0.05, 0.05);
    MemoryStream out;
    if (timers.write(out) < 0)
        return seeds.fail("timers");
    seeds.put("timer_stream", "two", bytesOf(out));
}

void events(Seeds& seeds)
{
    ScriptEvents slots;
    slots.set(S_EVENT_MOUSE_OVER, "onOver", ScriptObjectRef{});
    slots.set(S_EVENT_RELEASE, "onRelease", ScriptObjectRef{});
    MemoryStream out;
    slots.write(out);
    seeds.put("event_stream", "slots", bytesOf(out));

    ScriptApiObjects objects;
    objects.worldEvents.set(S_EVENT_ACTION, "onAction", ScriptObjectRef{});
    MemoryStream api;
    if (objects.write(api) < 0)
        return seeds.fail("api objects");
    // Same harness as the bare slots, under another name, so its reader gets both layouts.
    seeds.put("event_stream", "api", bytesOf(api));
}

} // namespace

void writeScriptSeeds(Seeds& seeds)
{
    variables(seeds);
    timers(seeds);
    events(seeds);
}

} // namespace qm::fuzz
