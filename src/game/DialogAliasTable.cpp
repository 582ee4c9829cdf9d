/*
 * Maps a dialog's alias names to scene objects in a vector sorted by alias, and remembers the
 * current and previous speaker. findOrAdd() searches first and, for a new alias, lets makeRecord()
 * resolve the object through the host before insert() puts it in order. write() and read() carry
 * the table and both speakers through a stream. Pointers and references handed out go into the
 * vector, so an insertion, a read or a clear ends their use.
 */
#include "game/DialogAliasTable.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/DialogHost.h"

#include <algorithm>

namespace qm {

namespace {

// Smallest record: three empty names and three words.
constexpr uint64_t kMinRecordBytes = 3 * 2 + 3 * 4;

bool aliasLess(const DialogAlias& record, const std::string& alias)
{
    return record.alias < alias; // std::string compares bytes as unsigned char
}

} // namespace

DialogAlias* DialogAliasTable::find(const std::string& alias)
{
    auto it = std::lower_bound(records_.begin(), records_.end(), alias, aliasLess);
    return it != records_.end() && it->alias == alias ? &*it : nullptr;
}

// Does not look for duplicates: a record with an alias already present lands in front of the old
// one, and find() then returns the new one. findOrAdd() avoids this by searching first.
DialogAlias& DialogAliasTable::insert(DialogAlias record)
{
    auto it = std::lower_bound(records_.begin(), records_.end(), record.alias, aliasLess);
    return *records_.insert(it, std::move(record));
}

// A particle is tried before a model, so it wins when both have the name. Particles get LOOK_NONE;
// a model keeps LOOK_AUTO unless its interest distance is exactly 0. When neither is found, or
// there is no scene, the record is still returned, with LOOK_AUTO and no object assigned.
DialogAlias DialogAliasTable::makeRecord(DialogHost* host, const std::string& alias, const std::string& objectName)
{
    DialogAlias record;
    record.alias = alias.substr(0, kNameLimit);
    record.objectName = objectName.substr(0, kNameLimit);
    record.targetKind = LOOK_AUTO;
    if (!host || !host->hasScene()) {
        Log::error("%s", "");
    } else if (const uint32_t particle = host->findParticle(record.objectName.c_str())) {
        record.objectId = particle;
        record.targetKind = LOOK_NONE;
    } else if (const uint32_t model = host->findModel(record.objectName.c_str())) {
        record.objectId = model;
        if (host->interestDistance(model) == 0.0f)
            record.targetKind = LOOK_NONE;
    }
    return record;
}

DialogAlias* DialogAliasTable::findOrAdd(DialogHost* host, const std::string& alias)
{
    // Cut before the search because stored aliases are cut too; an overlong name would otherwise
    // never match its own record and would be added again on each call.
    const std::string name = alias.substr(0, kNameLimit);
    if (DialogAlias* found = find(name))
        return &*found;
    // A new alias doubles as the name of the object to look for.
    return &insert(makeRecord(host, name, name));
}

// When several aliases stand for one object, the first in alias order is returned, not the first
// added.
DialogAlias* DialogAliasTable::firstBoundTo(uint32_t objectId)
{
    for (DialogAlias& record : records_) {
        if (record.objectId == objectId)
            return &record;
    }
    return nullptr;
}

// With records bound to 5, 5 and 9 in alias order, asking for 5 gives 9 and asking for 9 gives 5.
// An empty table, or one bound wholly to the given object, gives 0.
uint32_t DialogAliasTable::firstOtherObject(uint32_t objectId) const
{
    for (const DialogAlias& record : records_) {
        if (record.objectId != objectId)
            return record.objectId;
    }
    return 0;
}

// Shifts even when the same object speaks again: after 3, 7 and 7, both fields hold 7.
void DialogAliasTable::speakerSpoke(uint32_t objectId)
{
    previousSpeaker = speaker;
    speaker = objectId;
}

void DialogAliasTable::clear()
{
    records_.clear();
    speaker = 0;
    previousSpeaker = 0;
}

int32_t DialogAliasTable::write(DataStream& stream) const
{
    StreamWriter w(stream);
    w.u32(uint32_t(records_.size()));
    for (const DialogAlias& record : records_) {
        // The order of these fields is the stream format; read() must take them in the same
        // sequence.
        w.shortLengthString(record.alias, kNameLimit)
            .shortLengthString(record.objectName, kNameLimit)
            .shortLengthString(record.aimName, kNameLimit);
        w.u32(record.objectId).u32(record.targetKind).u32(record.otherObjectId);
    }
    w.u32(speaker).u32(previousSpeaker);
    return w.result();
}

int32_t DialogAliasTable::read(DataStream& stream)
{
    // The old table goes first, so a failed read leaves an empty table without speakers rather
    // than the previous contents.
    clear();
    const int32_t start = stream.tell();
    StreamReader r(stream);
    const uint32_t count = r.count(kMinRecordBytes);
    std::vector<DialogAlias> records;
    records.reserve(count);
    // Stops at the first failed record; the check after the speakers then rejects the whole read,
    // so no partial list is stored.
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        DialogAlias record;
        record.alias = r.shortLengthString(kNameLimit);
        record.objectName = r.shortLengthString(kNameLimit);
        record.aimName = r.shortLengthString(kNameLimit);
        record.objectId = r.u32();
        record.targetKind = r.u32();
        record.otherObjectId = r.u32();
        records.push_back(std::move(record));
    }
    const uint32_t readSpeaker = r.u32();
    const uint32_t readPrevious = r.u32();
    if (r.failed())
        return -1;
    // Lookups search by alias: keep the table sorted whatever the file's order.
    std::stable_sort(records.begin(), records.end(),
                     [](const DialogAlias& a, const DialogAlias& b) { return a.alias < b.alias; });
    records_ = std::move(records);
    speaker = readSpeaker;
    previousSpeaker = readPrevious;
    return stream.tell() - start;
}

} // namespace qm
