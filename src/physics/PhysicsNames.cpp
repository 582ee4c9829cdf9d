/*
 * Reads and writes names stored behind a one-byte or two-byte length; both readers pass that
 * length to one helper, which consumes the whole stored text before shortening it, so the stream
 * stands at the next field.
 */
#include "physics/PhysicsNames.h"

#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

std::string readCut(StreamReader& in, uint32_t length)
{
    std::string text(length, '\0');
    // A length beyond what the stream holds fails the reader and yields an empty name.
    if (!in.fits(length, 1)) {
        in.fail();
        return {};
    }
    in.bytes(text.data(), int32_t(length));
    return recordName(text);
}

} // namespace

std::string readCutName8(StreamReader& in)
{
    return readCut(in, in.u8());
}

std::string readCutName16(StreamReader& in)
{
    return readCut(in, in.u16());
}

void writeName8Cut(StreamWriter& out, std::string_view name)
{
    writeName8(out, name);
}

void writeName16Cut(StreamWriter& out, std::string_view name)
{
    writeName16(out, name);
}

} // namespace qm
