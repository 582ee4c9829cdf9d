/*
 * Gives access to single packaged files in four ways: the package's shared stream, a stream of the
 * caller's own, a mapped view, or a plain read of the bytes. An entry leads to its package record
 * through its definition index and package number. Busy flags on both entry and record limit the
 * shared stream and the mapping to one file at a time. The caller's own stream marks only the
 * entry, and the plain read sets no flag. Apart from that read, an entry stays busy until the
 * matching close or unmap.
 */
#include "resources/PackageLists.h"

#include "core/log/Log.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/File.h"
#include "resources/PackageFileEntry.h"

#include <climits>
#include <new>

namespace qm {
namespace {

// Either bit makes an entry or a record busy. The mask also fits record flags because
// PackageRecord gives its two bits the same values, 4 and 8.
constexpr uint32_t kBusy = PackageFileEntry::kMapped | PackageFileEntry::kOpen;

} // namespace

PackageRecord* PackageLists::find(uint32_t definition, uint32_t number)
{
    // The definition is tested first, so lists_[definition] is not reached for a list that does
    // not exist.
    if (definition >= lists_.size() || number >= lists_[definition].size())
        return nullptr;
    return lists_[definition][number].get();
}

PackageRecord& PackageLists::assign(uint8_t definition, uint8_t number, const std::string& path)
{
    if (lists_.size() <= definition)
        lists_.resize(size_t(definition) + 1);
    auto& list = lists_[definition];
    // Each new record takes the list's size as its number, so number and index agree. Assigning
    // number 3 in an empty list appends 0, 1, 2 and 3; records already there are kept. Growth
    // moves only the owning pointers, so record addresses handed out earlier stay valid until
    // clear.
    while (list.size() <= number)
        list.push_back(std::make_unique<PackageRecord>(definition, uint8_t(list.size())));
    list[number]->path = path;
    return *list[number];
}

void PackageLists::clear()
{
    // No slot is null, since assign fills the gaps with records.
    for (auto& list : lists_)
        for (auto& record : list)
            record->reset();
    lists_.clear();
}

PackageRecord* PackageLists::recordOf(const PackageFileEntry& entry, const char* what)
{
    PackageRecord* record = find(entry.definitionIndex, entry.packageNumber);
    if (!record)
        Log::resourceError("Can't access package [%i:%i] %s", entry.definitionIndex, entry.packageNumber, what);
    return record;
}

// The stream opened here stays in the record for later calls. No flag is set, so openEntry must
// mark the file open itself, while readEntry can return without undoing anything.
PackageRecord* PackageLists::openRecord(PackageFileEntry& entry)
{
    if (entry.flags & kBusy)
        return Log::error("Can't open file [%s]: already opened", entry.name), nullptr;
    PackageRecord* record = recordOf(entry, "intrface");
    if (!record)
        return nullptr;
    if (record->flags & kBusy)
        return Log::error("Can't open package [%s] file [%s]: already opened", record->path.c_str(), entry.name),
               nullptr;
    if (!record->stream) {
        record->stream = WinFileStream::openForReading(record->path);
        if (!record->stream)
            return Log::error("Can't open package file [%s]", record->path.c_str()), nullptr;
    }
    return record;
}

DataStream* PackageLists::openEntry(PackageFileEntry& entry, uint32_t* sizeOut, bool writeMode)
{
    // Written before the checks, so the caller learns the size even when opening fails.
    if (sizeOut)
        *sizeOut = entry.size;
    if (writeMode)
        return Log::error("Can't write to package from default resources APi"), nullptr;
    PackageRecord* record = openRecord(entry);
    if (!record)
        return nullptr;
    // The stream spans the whole package and only its start is set here, so the caller must stop
    // after entry.size bytes. The record keeps ownership of it.
    record->stream->setPosition(int32_t(entry.offset));
    record->flags |= PackageRecord::kOpen;
    entry.flags |= PackageFileEntry::kOpen;
    return record->stream.get();
}

PackageLists::ReadResult PackageLists::readEntry(PackageFileEntry& entry, std::vector<uint8_t>& bytes,
                                                const uint8_t*& data)
{
    data = nullptr;
    PackageRecord* record = openRecord(entry);
    if (!record)
        return ReadResult::NotOpened;
    if (entry.size > uint32_t(INT32_MAX))
        return ReadResult::Failed;
    // An empty file counts as read. The pointer may then be null, so callers must go by the result
    // and not by data.
    if (entry.size == 0) {
        data = bytes.data();
        return ReadResult::Read;
    }
    const uint8_t* view = loadView(*record);
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass. A
    // range beyond the view falls through to the read below.
    if (view && uint64_t(entry.offset) + entry.size <= record->loadView.viewSize()) {
        // Nothing is copied, so the pointer lasts only as long as the record's view, which reset
        // closes.
        data = view + entry.offset;
        return ReadResult::Read;
    }
    // The size comes from the directory and may exceed the memory available; that becomes a failed
    // read instead of an exception.
    try {
        bytes.resize(entry.size);
    } catch (const std::bad_alloc&) {
        return ReadResult::Failed;
    }
    // A short read counts as a failure too, so data stays null rather than addressing a partly
    // filled buffer.
    if (record->stream->file().readAt(entry.offset, bytes.data(), entry.size) != int64_t(entry.size))
        return ReadResult::Failed;
    data = bytes.data();
    return ReadResult::Read;
}

const uint8_t* PackageLists::loadView(PackageRecord& record)
{
    if (!record.loadViewTried) {
        // Set before the attempt, so a package that cannot be mapped is not tried again on every
        // load. Only reset allows another try.
        record.loadViewTried = true;
        // A package too large for one view, or one that cannot be mapped, is read instead.
        const int64_t size = record.stream->file().size();
        if (size > 0 && size <= int64_t(UINT32_MAX) && record.loadView.open(record.path, false) &&
            !record.loadView.mapView(0, uint32_t(size)))
            record.loadView.close();
    }
    return record.loadView.data();
}

bool PackageLists::closeEntry(PackageFileEntry& entry)
{
    if (!(entry.flags & PackageFileEntry::kOpen))
        return Log::error("Can't close file [%s]: first open", entry.name);
    PackageRecord* record = recordOf(entry, "intrface");
    if (!record)
        return false;
    // Cleared before the record is checked, so the entry is free again even when the record turns
    // out not to be busy.
    entry.flags &= ~PackageFileEntry::kOpen;
    if (!(record->flags & kBusy))
        return Log::error("Can't close package [%s] file [%s]: first open", record->path.c_str(), entry.name);
    // The stream itself stays open, which spares the next file of this package a reopening.
    record->flags &= ~PackageRecord::kOpen;
    return true;
}

bool PackageLists::openEntryStream(PackageFileEntry& entry, std::unique_ptr<WinFileStream>& stream,
                                   uint32_t* sizeOut, bool writeMode)
{
    if (sizeOut)
        *sizeOut = entry.size;
    if (writeMode)
        return Log::error("Can't write to package stream from default resources APi");
    // Only the entry is tested. The record's flags are neither read nor set, because a separate
    // stream has its own position and does not disturb the shared one.
    if (entry.flags & kBusy)
        return Log::error("Can't open stream file [%s]: already opened", entry.name);
    PackageRecord* record = recordOf(entry, "intrface");
    if (!record)
        return false;
    // Assigning over a stream that is still held would destroy it, and with it the caller's access
    // to another file.
    if (stream)
        return Log::error("Can't open package [%s] stream file [%s]: already opened", record->path.c_str(),
                          entry.name);
    stream = WinFileStream::openForReading(record->path);
    if (!stream) {
        entry.flags &= ~PackageFileEntry::kOpen;
        return Log::error("Can't open package file [%s]", record->path.c_str());
    }
    stream->setPosition(int32_t(entry.offset));
    entry.flags |= PackageFileEntry::kOpen;
    return true;
}

bool PackageLists::closeEntryStream(PackageFileEntry& entry, std::unique_ptr<WinFileStream>& stream)
{
    if (!(entry.flags & PackageFileEntry::kOpen))
        return Log::error("Can't close stream file [%s]: first open", entry.name);
    PackageRecord* record = recordOf(entry, "interface");
    if (!record)
        return false;
    entry.flags &= ~PackageFileEntry::kOpen;
    if (!stream)
        return Log::error("Can't close package [%s] stream file [%s]: first open", record->path.c_str(),
                          entry.name);
    stream.reset(); // read-only: nothing to flush
    return true;
}

const FileMapping* PackageLists::mapEntry(PackageFileEntry& entry, uint32_t* sizeOut)
{
    if (sizeOut)
        *sizeOut = entry.size;
    if (entry.flags & kBusy)
        return Log::error("Can't open file map [%s]: already opened", entry.name), nullptr;
    // There is no byte to address, so the result is null with an info message. readEntry, in
    // contrast, reports an empty file as read.
    if (entry.size == 0)
        return Log::resourceInfo("Try to open empty map to file [%s]: size = 0 Bytes ", entry.name), nullptr;
    PackageRecord* record = recordOf(entry, "intrface");
    if (!record)
        return nullptr;
    if (record->flags & kBusy)
        return Log::error("Can't open package [%s] file map [%s]: already opened", record->path.c_str(),
                          entry.name),
               nullptr;
    FileMapping& mapping = record->mapping;
    // A writable mapping is not reused for reading: it is closed here and opened again below.
    if (mapping.writable())
        mapping.close();
    if (!mapping.isOpen() && !mapping.open(false, record->path))
        return Log::error("Can't open mapping package file [%s]", record->path.c_str()), nullptr;
    if (!mapping.mapView(entry.offset, entry.size))
        return Log::error("Can't open mapping to package [%s] file [%s]: offset +%i with size %i bytes",
                          record->path.c_str(), entry.name, int(entry.offset), int(entry.size)),
               nullptr;
    // Flags are set only once the view exists, so a failed attempt leaves both entry and package
    // free. The next call can reuse a mapping that is already open.
    record->flags |= PackageRecord::kMapped;
    entry.flags |= PackageFileEntry::kMapped;
    return &mapping;
}

bool PackageLists::unmapEntry(PackageFileEntry& entry)
{
    if (!(entry.flags & PackageFileEntry::kMapped))
        return Log::error("Can't close file map [%s]: first open as map", entry.name);
    PackageRecord* record = recordOf(entry, "intrface");
    if (!record)
        return false;
    entry.flags &= ~PackageFileEntry::kMapped;
    if (!(record->flags & PackageRecord::kMapped))
        return Log::error("Can't close package [%s] file map [%s]: first open as map", record->path.c_str(),
                          entry.name);
    if (record->mapping.isOpen() && !record->mapping.data())
        return Log::error("Can't unmap package [%s] file [%s]: file not mapped before", record->path.c_str(),
                          entry.name);
    // Only the view is given up; the mapping is not closed here, so mapEntry need not open the
    // package again.
    record->mapping.unmapView();
    record->flags &= ~PackageRecord::kMapped;
    return true;
}

} // namespace qm
