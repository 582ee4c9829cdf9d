// The saved state of a dialog: phrase index, flags, alias table and handler names.
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/Dialog.h"

namespace qm {

int32_t Dialog::writeState(DataStream& stream)
{
    int32_t total = 0;
    {
        StreamWriter w(stream);
        w.i32(phrase_).u32(flags_);
        if (!w.ok())
            return w.result();
        total += w.result();
    }
    const int32_t table = aliases_.write(stream);
    if (table < 0)
        return table;
    total += table;
    StreamWriter w(stream);
    for (const std::string& handler : handlers)
        w.lengthPrefixedString(handler);
    return w.ok() ? total + w.result() : w.result();
}

int32_t Dialog::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader r(stream);
    const int32_t phrase = r.i32();
    const uint32_t flags = r.u32();
    if (r.failed() || aliases_.read(stream) < 0)
        return -1;
    std::array<std::string, DIALOG_EVENT_COUNT> names;
    for (std::string& name : names)
        name = r.lengthPrefixedString(kSavedHandlerLimit);
    if (r.failed())
        return -1;
    // The pushed bit is the object's own state, not the saved one: its scene pushes it.
    flags_ = (flags & ~kPushed) | (flags_ & kPushed);
    phrase_ = phrase;
    handlers = std::move(names);
    player_.clear();
    return stream.tell() - start;
}

} // namespace qm
