/*
 * Reads and writes quests as nested counted lists: a quest holds functions and objects, an object
 * holds actions, an action holds cases, and a case holds rule lines and calls. QuestFileReader and
 * QuestFileWriter walk this tree in the same field order, so a change to one needs the matching
 * change in the other. Neither reports errors from its single steps; success is judged once at the
 * end from the stream reader or writer they share with KzQuestData.
 */
#include "game/KzQuestData.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/text/FixedText.h"

namespace qm {

namespace {

// The smallest stored element of each kind: its lengths and counts.
constexpr uint64_t kMinQuest = 1 + 4 + 4;
constexpr uint64_t kMinFunction = 1 + 4;
// One name length byte and three u16 argument lengths, all zero: 7 bytes for a call without any
// text.
constexpr uint64_t kMinCall = 1 + 2 * 3;
constexpr uint64_t kMinObject = 4 + 4;
constexpr uint64_t kMinAction = 1 + 4;
// A name length byte, the count of rule lines and the count of calls: 9 bytes.
constexpr uint64_t kMinCase = 1 + 4 + 4;
constexpr uint64_t kMinRuleLine = 4;
// The largest signed 32-bit value, since the writer stores counts as i32.
constexpr uint32_t kMaxCount = 0x7fffffff;

class QuestFileReader {
public:
    explicit QuestFileReader(DataStream& stream) : in(stream) {}

    // A u8 length then the bytes; a length above the field's room fails the file.
    std::string text8(size_t fieldSize)
    {
        const uint8_t length = in.u8();
        // The length must stay below the field size, which leaves room for a terminator: in a
        // field of 32 bytes 31 characters pass and 32 fail.
        if (in.failed() || length >= fieldSize || !in.fits(length, 1)) {
            in.fail();
            return {};
        }
        std::string text(length, '\0');
        in.bytes(text.data(), length);
        return fixedText(text, fieldSize);
    }

    // A u16 length then the bytes; length 0 is no text.
    std::string text16()
    {
        const uint16_t length = in.u16();
        if (length == 0 || !in.fits(length, 1))
            return {};
        std::string text(length, '\0');
        in.bytes(text.data(), length);
        return fixedText(text, size_t(length) + 1);
    }

    // Takes the smallest stored size of an element along with the count, so that a count too large
    // for the bytes left is refused before the vector grows. The vector is sized once, then filled
    // in place. A failure ends the loop and leaves the other elements at their defaults; read
    // drops them all in that case.
    template <class T, class F>
    void list(std::vector<T>& out, uint64_t minBytes, F readOne)
    {
        const uint32_t n = in.count(minBytes, kMaxCount);
        out.resize(n);
        for (uint32_t i = 0; i < n && in.ok(); ++i)
            readOne(out[i]);
    }

    void call(QuestCall& c)
    {
        c.name = text8(kQuestCallNameSize);
        for (std::string& arg : c.args)
            arg = text16();
    }

    void calls(std::vector<QuestCall>& out)
    {
        list(out, kMinCall, [this](QuestCall& c) { call(c); });
    }

    void questCase(QuestCase& c)
    {
        c.name = text8(kQuestCallNameSize);
        // A rule line stores nothing but its conditions, so its smallest form is a single zero
        // count of 4 bytes.
        list(c.lines, kMinRuleLine, [this](QuestRuleLine& line) { calls(line.conditions); });
        calls(c.calls);
    }

    void object(QuestObject& o)
    {
        // Object names have no length prefix: each takes kQuestNameSize bytes however short it is,
        // so that is also the minimum size passed to list.
        list(o.names, kQuestNameSize, [this](std::string& name) { name = in.fixedString(int32_t(kQuestNameSize)); });
        list(o.actions, kMinAction, [this](QuestAction& a) {
            a.name = text8(kQuestCallNameSize);
            list(a.cases, kMinCase, [this](QuestCase& c) { questCase(c); });
        });
        o.sort();
    }

    void quest(QuestRecord& q)
    {
        q.name = text8(kQuestNameSize);
        list(q.functions, kMinFunction, [this](QuestFunction& f) {
            f.name = text8(kQuestCallNameSize);
            calls(f.calls);
        });
        list(q.objects, kMinObject, [this](QuestObject& o) { object(o); });
    }

    StreamReader in;
};

class QuestFileWriter {
public:
    explicit QuestFileWriter(DataStream& stream) : out(stream) {}

    void text8(const std::string& text, size_t fieldSize)
    {
        // The same limit as in the reader's text8, so that no name is written which could not be
        // read back.
        if (text.size() >= fieldSize)
            return out.fail();
        out.u8(uint8_t(text.size())).bytes(text.data(), int32_t(text.size()));
    }

    void count(size_t n)
    {
        if (n > kMaxCount)
            return out.fail();
        out.i32(int32_t(n));
    }

    void calls(const std::vector<QuestCall>& list)
    {
        count(list.size());
        for (const QuestCall& c : list) {
            text8(c.name, kQuestCallNameSize);
            // The number of arguments is not stored; both sides walk the whole args array. A u16
            // length allows up to 0xffff bytes for each.
            for (const std::string& arg : c.args)
                out.shortLengthString(arg, 0xffff);
        }
    }

    void object(const QuestObject& o)
    {
        count(o.names.size());
        for (const std::string& name : o.names)
            out.fixedString(name, int32_t(kQuestNameSize));
        count(o.actions.size());
        for (const QuestAction& a : o.actions) {
            text8(a.name, kQuestCallNameSize);
            count(a.cases.size());
            for (const QuestCase& c : a.cases) {
                text8(c.name, kQuestCallNameSize);
                count(c.lines.size());
                for (const QuestRuleLine& line : c.lines)
                    calls(line.conditions);
                calls(c.calls);
            }
        }
    }

    void quest(const QuestRecord& q)
    {
        text8(q.name, kQuestNameSize);
        count(q.functions.size());
        for (const QuestFunction& f : q.functions) {
            text8(f.name, kQuestCallNameSize);
            calls(f.calls);
        }
        count(q.objects.size());
        for (const QuestObject& o : q.objects)
            object(o);
    }

    StreamWriter out;
};

} // namespace

int32_t KzQuestData::readHeader(DataStream& stream, ResourceEntry<KzQuestData>& entry)
{
    // Parsed into a fresh instance, so the entry receives data only after a complete read.
    auto data = std::make_unique<KzQuestData>();
    const int32_t result = data->read(stream);
    if (result < 0)
        return result;
    entry.setData(std::move(data));
    return result;
}

int32_t KzQuestData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    QuestFileReader reader(stream);
    reader.list(quests, kMinQuest, [&reader](QuestRecord& q) { reader.quest(q); });
    if (reader.in.failed()) {
        // A failure part of the way leaves half-filled records, so none of them is kept.
        quests.clear();
        return -1;
    }
    return stream.tell() - start;
}

int32_t KzQuestData::write(DataStream& stream) const
{
    QuestFileWriter writer(stream);
    writer.count(quests.size());
    for (const QuestRecord& q : quests)
        writer.quest(q);
    return writer.out.result();
}

} // namespace qm
