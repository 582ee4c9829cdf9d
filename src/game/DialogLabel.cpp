/*
 * Stores a label as a phrase count, the phrases and then the name, and reads it back in that same
 * order. Either direction stops at the first stream failure, so a failed read can leave a label
 * partly filled.
 */
#include "game/DialogLabel.h"

#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

const DialogPhrase* DialogLabel::phrase(int32_t number) const
{
    if (number < 1 || size_t(number) > phrases.size())
        return nullptr;
    return &phrases[size_t(number) - 1];
}

void DialogLabel::write(StreamWriter& out) const
{
    // The name is written last but checked first, so a refused label adds no bytes to the stream.
    if (name.size() > kRecordNameMax || name.find('\0') != std::string::npos) {
        out.fail();
        return;
    }
    out.u32(uint32_t(phrases.size()));
    for (const DialogPhrase& phrase : phrases) {
        if (!out.ok())
            return;
        phrase.write(out);
    }
    writeName8(out, name);
}

void DialogLabel::read(StreamReader& in)
{
    phrases.clear();
    const uint32_t n = in.count(DialogPhrase::kMinStoredSize);
    if (in.failed())
        return;
    phrases.resize(n);
    for (DialogPhrase& phrase : phrases) {
        phrase.read(in);
        if (in.failed())
            return;
    }
    name = readName8(in);
}

} // namespace qm
