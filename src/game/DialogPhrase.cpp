/*
 * Stores a phrase as its name, its delay and two command lists, each list led by its count.
 * Reading has to follow exactly that order, with the play list before the skip list.
 */
#include "game/DialogPhrase.h"

#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

void writeCommands(StreamWriter& out, const std::vector<DialogCommand>& commands)
{
    out.u32(uint32_t(commands.size()));
    for (const DialogCommand& command : commands) {
        if (!out.ok())
            return;
        command.write(out);
    }
}

void readCommands(StreamReader& in, std::vector<DialogCommand>& commands)
{
    commands.clear();
    const uint32_t n = in.count(DialogCommand::kMinStoredSize);
    if (in.failed())
        return;
    // The list gets its full size before any command is read, so a failed read leaves default
    // commands at its end.
    commands.resize(n);
    for (DialogCommand& command : commands) {
        command.read(in);
        if (in.failed())
            return;
    }
}

} // namespace

void DialogPhrase::write(StreamWriter& out) const
{
    // Checked before the first write, so a refused name leaves none of this phrase in the stream.
    if (name.size() > kRecordNameMax || name.find('\0') != std::string::npos) {
        out.fail();
        return;
    }
    writeName8(out, name);
    out.f32(delay);
    writeCommands(out, commands);
    writeCommands(out, skip);
}

void DialogPhrase::read(StreamReader& in)
{
    name = readName8(in);
    delay = in.f32();
    readCommands(in, commands);
    readCommands(in, skip);
}

} // namespace qm
