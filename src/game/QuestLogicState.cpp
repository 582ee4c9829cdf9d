// The quest part of a save game.
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/text/FixedText.h"
#include "game/QuestDataManager.h"
#include "game/QuestLogic.h"

#include <algorithm>

namespace qm {

namespace {

// The fewest bytes a record takes, with its texts empty: group 4, name length 1, three argument
// lengths of 2, object and source lengths 1 each, 13 in all. These minimums must change with the
// layout written below.
constexpr uint64_t kMinRecord = 4 + 1 + 2 * 3 + 1 + 1;
constexpr uint64_t kMinBackup = 2 + 4;
constexpr uint64_t kMinValues = 1 + 4;
// Two u16 text lengths and three i32 numbers, 16 bytes.
constexpr uint64_t kMinValue = 2 + 2 + 4 * 3;
constexpr uint32_t kMaxCount = 0x7fffffff;
constexpr size_t kMaxArgument = 0xffff;

class StateWriter {
public:
    explicit StateWriter(DataStream& stream) : out(stream) {}

    // The length is a single byte, so the text must stay under 256 bytes; callers pass it through
    // fixedText first.
    void text8(const std::string& text) { out.u8(uint8_t(text.size())).bytes(text.data(), int32_t(text.size())); }
    void text16(const std::string& text)
    {
        // Longer text is cut to 65535 bytes, the most a u16 length can state, so the length and
        // the bytes that follow agree.
        const size_t n = std::min(text.size(), kMaxArgument);
        out.u16(uint16_t(n)).bytes(text.data(), int32_t(n));
    }
    void count(size_t n)
    {
        if (n > kMaxCount)
            return out.fail();
        out.i32(int32_t(n));
    }
    // Field order and length widths must match StateReader::record, as the stream carries no field
    // tags.
    void record(const QuestCallRecord& r)
    {
        out.i32(r.group);
        text8(fixedText(r.call.name, kQuestCallNameSize));
        for (const std::string& arg : r.call.args)
            text16(arg);
        text8(fixedText(r.object));
        text8(fixedText(r.source));
    }
    void records(const std::vector<QuestCallRecord>& list)
    {
        count(list.size());
        for (const QuestCallRecord& r : list)
            record(r);
    }

    StreamWriter out;
};

class StateReader {
public:
    explicit StateReader(DataStream& stream) : in(stream) {}

    // A u8 length and the bytes, refused beyond the field.
    std::string text8(size_t fieldSize)
    {
        const uint8_t length = in.u8();
        return text(length, fieldSize);
    }
    std::string text16(size_t fieldSize)
    {
        const uint16_t length = in.u16();
        return text(length, fieldSize);
    }
    std::string text(uint32_t length, size_t fieldSize)
    {
        // The field size leaves room for a terminator: with 128, a length of 127 passes and 128 is
        // refused. The length is tested before the string is allocated, and a refusal marks the
        // reader failed, so readState can check once after all reads.
        if (in.failed() || length >= fieldSize || !in.fits(length, 1)) {
            in.fail();
            return {};
        }
        std::string bytes(length, '\0');
        in.bytes(bytes.data(), int32_t(length));
        return fixedText(bytes, fieldSize);
    }
    void record(QuestCallRecord& r)
    {
        r.group = in.i32();
        r.call.name = text8(kQuestCallNameSize);
        // The limit is exclusive, so the extra 1 admits 65535, the longest argument text16 writes.
        for (std::string& arg : r.call.args)
            arg = text16(kMaxArgument + 1);
        r.object = text8(kQuestNameSize);
        r.source = text8(kQuestNameSize);
    }
    template <class T, class F>
    void list(std::vector<T>& out, uint64_t minBytes, F readOne)
    {
        const uint32_t n = in.count(minBytes, kMaxCount);
        out.resize(n);
        // Stops at the first failed read and leaves the remaining items default-constructed, so
        // the list is usable only once in.failed() has been ruled out.
        for (uint32_t i = 0; i < n && in.ok(); ++i)
            readOne(out[i]);
    }
    void records(std::vector<QuestCallRecord>& out)
    {
        list(out, kMinRecord, [this](QuestCallRecord& r) { record(r); });
    }

    StreamReader in;
};

template <class T, class K>
bool sortedBy(const std::vector<T>& list, K key)
{
    // Searches for neighbours that do not strictly rise, so duplicates fail too: "a", "b", "b" is
    // refused at its last pair. An empty or one-item list passes.
    return std::adjacent_find(list.begin(), list.end(),
                              [key](const T& a, const T& b) { return !(key(a) < key(b)); }) == list.end();
}

} // namespace

// Of the current quest only the name is saved; readState takes its functions and objects from the
// quest data again.
int32_t QuestLogic::writeState(DataStream& stream) const
{
    StateWriter w(stream);
    w.out.i32(flags);
    w.text8(fixedText(state.name));
    w.out.i32(stack.pending).i32(stack.flags);
    w.records(stack.calls);
    w.count(stack.backups.size());
    for (const QuestBackup& backup : stack.backups) {
        const std::string name = fixedText(backup.name);
        // Backup names carry a u16 length, unlike the quest name above; readState reads them with
        // text16, so both sides must change together.
        w.out.u16(uint16_t(name.size())).bytes(name.data(), int32_t(name.size()));
        w.records(backup.calls);
    }
    w.record(stack.current);
    w.count(values.lists.size());
    for (const QuestValues& list : values.lists) {
        w.text8(fixedText(list.quest));
        w.count(list.values.size());
        for (const QuestValue& v : list.values) {
            const std::string object = fixedText(v.object);
            const std::string mode = fixedText(v.mode, kQuestCallNameSize);
            w.out.u16(uint16_t(object.size())).bytes(object.data(), int32_t(object.size()));
            w.out.u16(uint16_t(mode.size())).bytes(mode.data(), int32_t(mode.size()));
            w.out.i32(v.state).i32(v.tag).i32(v.action);
        }
    }
    return w.out.result();
}

// Reads into locals and moves them into the members only after the stream and the sort order have
// passed, returning the bytes consumed or -1. Because clearState runs first, a refused save leaves
// the stack's records and the values empty, not as they were before.
int32_t QuestLogic::readState(DataStream& stream)
{
    clearState();
    const int32_t start = stream.tell();
    StateReader r(stream);
    const int32_t savedFlags = r.in.i32();
    const std::string quest = r.text8(kQuestNameSize);
    QuestStack saved;
    saved.pending = r.in.i32();
    saved.flags = r.in.i32();
    r.records(saved.calls);
    r.list(saved.backups, kMinBackup, [&r](QuestBackup& backup) {
        backup.name = r.text16(kQuestNameSize);
        r.records(backup.calls);
    });
    r.record(saved.current);
    QuestValueTable table;
    r.list(table.lists, kMinValues, [&r](QuestValues& list) {
        list.quest = r.text8(kQuestNameSize);
        r.list(list.values, kMinValue, [&r](QuestValue& v) {
            v.object = r.text16(kQuestNameSize);
            v.mode = r.text16(kQuestCallNameSize);
            v.state = r.in.i32();
            v.tag = r.in.i32();
            v.action = r.in.i32();
        });
    });
    if (r.in.failed())
        return -1;
    // Lookups search these by name: lists out of order are refused rather than misread.
    const auto backupName = [](const QuestBackup& b) { return b.name; };
    const auto questName = [](const QuestValues& v) { return v.quest; };
    const auto objectName = [](const QuestValue& v) { return v.object; };
    bool sorted = sortedBy(saved.backups, backupName) && sortedBy(table.lists, questName);
    for (const QuestValues& list : table.lists)
        sorted = sorted && sortedBy(list.values, objectName);
    if (!sorted)
        return -1;
    flags = savedFlags;
    // A save made inside a run or a pop must not leave the stack stopped for good.
    saved.flags &= ~(QuestStack::kRunning | QuestStack::kPopping);
    stack = std::move(saved);
    values = std::move(table);
    // A quest that no longer exists is logged but does not fail the load: the stack and values
    // stay restored and the byte count is still returned.
    if (!data_ || !data_->createContext(quest.c_str(), state))
        Log::questError("Can't restore quest [%s]: NOT FOUND", quest.c_str());
    return stream.tell() - start;
}

} // namespace qm
