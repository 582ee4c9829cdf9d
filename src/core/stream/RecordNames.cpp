/*
 * Stores and loads names as a length followed by their characters. Both directions pass the text
 * through recordName, so a name ends at its first zero byte. The writers cut before they store the
 * length, so length and bytes agree.
 */
#include "core/stream/RecordNames.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {
namespace {

std::string readName(StreamReader& in, uint32_t length)
{
    if (in.failed() || length > kRecordNameMax || !in.fits(length, 1)) {
        in.fail();
        return {};
    }
    std::string name(length, '\0');
    in.bytes(name.data(), int32_t(length));
    // All stored bytes are consumed even when a zero comes early: a length of 5 over "ab", a zero
    // and "cd" gives "ab".
    return recordName(name);
}

} // namespace

std::string readName8(StreamReader& in)
{
    return readName(in, in.u8());
}

std::string readName16(StreamReader& in)
{
    return recordName(in.shortLengthString(uint16_t(kRecordNameMax)));
}

void writeName8(StreamWriter& out, std::string_view name)
{
    const std::string cut = recordName(name);
    out.u8(uint8_t(cut.size())).bytes(cut.data(), int32_t(cut.size()));
}

void writeName16(StreamWriter& out, std::string_view name)
{
    const std::string cut = recordName(name);
    out.u16(uint16_t(cut.size())).bytes(cut.data(), int32_t(cut.size()));
}

std::string recordName(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, kRecordNameMax));
}

} // namespace qm
