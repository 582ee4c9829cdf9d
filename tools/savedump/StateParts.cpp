// The engine state's parts, read with the engine's field reader: every length and count is
// checked against the bytes left.
#include "StateParts.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableFormat.h"

#include <functional>

namespace qm::savedump {
namespace {

constexpr uint32_t kNameLimit = 2047;
constexpr int kQuadStageTail = 4 + 16 + 4; // time constant, rotation, padding
constexpr int kButtonHandlers = 65;
constexpr int kWorldEventSlots = 16;

class PartReader {
public:
    explicit PartReader(MemoryStream& stream) : stream_(stream), in(stream) {}

    // A skip past the end fails the part.
    void skip(int32_t length)
    {
        if (!in.skip(length))
            in.fail();
    }
    void time64(StatePart& part)
    {
        part.times.push_back({stream_.tell(), 8});
        skip(8);
    }
    void text8() { skip(in.u8()); }
    void text16() { skip(in.u16()); }
    // A u32 count of elements of at least minBytes each, and each read by one.
    void list(uint64_t minBytes, const std::function<void()>& one)
    {
        const uint32_t n = in.count(minBytes);
        for (uint32_t i = 0; i < n && in.ok(); ++i)
            one();
    }
    // The rotation smoother of the camera eye and the pose smoother: its start and stage times.
    void quadSmooth(StatePart& part)
    {
        time64(part);
        skip(36 + 16);
        list(kQuadStageTail + 8, [&] {
            skip(kQuadStageTail);
            time64(part);
        });
    }

    MemoryStream& stream_;
    StreamReader in;
};

void session(PartReader& r, StatePart&)
{
    r.skip(8 + 4);
    for (int i = 0; i < 4; ++i)
        r.in.lengthPrefixedString(kNameLimit);
    r.skip(int32_t(r.in.count(4)) * 4);
}

void questRecord(PartReader& r)
{
    r.skip(4);
    r.text8();
    for (int i = 0; i < 3; ++i)
        r.text16();
    r.text8();
    r.text8();
}

void quest(PartReader& r, StatePart&)
{
    r.skip(4);
    r.text8();
    r.skip(8);
    r.list(9, [&] { questRecord(r); });
    r.list(6, [&] {
        r.text16();
        r.list(9, [&] { questRecord(r); });
    });
    questRecord(r);
    r.list(5, [&] {
        r.text8();
        r.list(16, [&] {
            r.text16();
            r.text16();
            r.skip(12);
        });
    });
}

void host(PartReader& r, StatePart&)
{
    for (int i = 0; i < 2; ++i)
        r.in.lengthPrefixedString(kNameLimit);
    for (int i = 0; i < kWorldEventSlots; ++i)
        r.text16();
}

void input(PartReader& r, StatePart& part)
{
    r.quadSmooth(part);
    r.skip(36); // the eye's offset, pull-back and height blend
    r.quadSmooth(part);
    r.skip(16); // the smoother's distance and position
    r.skip(25 + 13 + 3 + 4);
    for (int i = 0; i < kButtonHandlers; ++i)
        r.in.lengthPrefixedString(kNameLimit);
}

// The game and fixed clocks carry their mode; the world clock does not.
void time(PartReader& r, StatePart& part)
{
    for (int clock = 0; clock < 3; ++clock) {
        for (int i = 0; i < 3; ++i)
            r.time64(part);
        r.skip(1 + 4 + (clock < 2 ? 4 : 0));
    }
}

void variables(PartReader& r, StatePart&)
{
    r.list(8, [&] {
        r.skip(int32_t(r.in.count(1)));
        const uint32_t type = ScriptVariableFormat::readType(r.in);
        ScriptVariable scratch;
        if (r.in.ok() && !ScriptVariableFormat::readPayload(r.in, scratch, type))
            r.in.fail();
    });
}

void physics(PartReader& r, StatePart&) { r.skip(int32_t(r.in.count(1))); }

void flags(PartReader& r, StatePart&) { r.skip(4); }

} // namespace

bool splitState(const std::vector<uint8_t>& state, std::vector<StatePart>& parts, std::string& fault)
{
    using Reader = void (*)(PartReader&, StatePart&);
    static const std::pair<const char*, Reader> kParts[] = {
        {"flags", flags}, {"session", session}, {"quest", quest},         {"host", host},
        {"input", input}, {"time", time},       {"variables", variables}, {"physics", physics},
    };
    MemoryStream stream(state.data(), int32_t(state.size()));
    PartReader reader(stream);
    parts.clear();
    for (const auto& [name, read] : kParts) {
        StatePart part{name, {stream.tell(), 0}, {}};
        read(reader, part);
        if (!reader.in.ok()) {
            fault = name;
            return false;
        }
        part.range.size = stream.tell() - part.range.offset;
        parts.push_back(part);
    }
    parts.push_back({"objects", {stream.tell(), int32_t(state.size()) - stream.tell()}, {}});
    return true;
}

} // namespace qm::savedump
