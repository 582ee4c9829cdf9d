/*
 * Builds the catalogue of packaged files and serves them by id. build reads the rules, then tries
 * package numbers upwards from 0; the directory sections of each package found are merged into the
 * catalogue, where later packages can replace entries of earlier ones. The lookups turn a
 * catalogue position into an id through idOf; the loading, opening and mapping calls turn the id
 * back through entryOf and hand the entry to packages_. An id encodes a position in sorted arrays,
 * so ids are meaningful only once merging has ended and until the next clear.
 */
#include "resources/FilePackageDBData.h"

#include "core/file/Files.h"
#include "core/file/TextLines.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "resources/FileId.h"
#include "resources/PackageDirectory.h"
#include "resources/PackageRules.h"

#include <climits>
#include <new>

namespace qm {
namespace {

// Definition indexes are stored in one byte, as package numbers are.
constexpr size_t kDefinitionLimit = 256;

} // namespace

// paths is kept by reference and must outlive this object.
FilePackageDBData::FilePackageDBData(AppPaths& paths) : paths_(paths) {}

FilePackageDBData::~FilePackageDBData() = default;

bool FilePackageDBData::build()
{
    built_ = false;
    // A repeated build starts from nothing, and ids from the earlier one no longer hold.
    clear();
    PackageRules rules;
    if (!readRules(rules))
        return Log::resourceError("Can't initialize resource rules from file [%s]", paths_.get(AppPaths::kRulesFile));
    paths_.setSlot(AppPaths::kPackageNumber, "00");
    paths_.setSlot(AppPaths::kPackageLanguage, std::string(paths_.get(AppPaths::kLanguage)));
    // Packages are looked up with the merge folder in this slot; it is switched to the data folder
    // once merging has succeeded.
    paths_.setSlot(AppPaths::kPackageFolder, std::string(paths_.get(AppPaths::kMergeFolder)));
    if (!mergePackages(rules))
        return Log::resourceError("Fail to build data packages DB");
    paths_.setSlot(AppPaths::kPackageFolder, std::string(paths_.get(AppPaths::kDataFolder)));
    built_ = true;
    return true;
}

bool FilePackageDBData::readRules(PackageRules& rules)
{
    const std::string path = paths_.get(AppPaths::kRulesFile);
    auto file = WinFileStream::openForReading(path);
    if (!file)
        return Log::error("Expected game resources rules file at [%s]", path.c_str());
    TextLines lines;
    return readStreamLines(lines, *file) && rules.parse(lines.lines);
}

// The scan stops at the first number for which no definition has a file. With 000, 001 and 003
// present, 002 ends it, the decrement leaves lastPackageNumber_ at 1, and 003 is not read. No
// package at all leaves -1 and still counts as success.
bool FilePackageDBData::mergePackages(const PackageRules& rules)
{
    lastPackageNumber_ = -1;
    if (rules.definitions().size() > kDefinitionLimit)
        Log::resourceError("Package definitions after the first %u are not read", unsigned(kDefinitionLimit));
    bool found = true;
    while (found) {
        // Number 255 has been merged by now; 256 would not fit the byte that holds a package
        // number.
        if (lastPackageNumber_ == kLastPackageNumber) {
            Log::resourceError("Package numbers stop at %i", kLastPackageNumber);
            reportUnaddressable();
            return true;
        }
        ++lastPackageNumber_;
        if (!mergeNumber(rules, lastPackageNumber_, found))
            return false;
    }
    --lastPackageNumber_;
    reportUnaddressable();
    return true;
}

bool FilePackageDBData::mergeNumber(const PackageRules& rules, int32_t number, bool& found)
{
    found = false;
    paths_.setSlotFormatted(AppPaths::kPackageNumber, "%03i", number);
    const auto& definitions = rules.definitions();
    for (size_t k = 0; k < definitions.size() && k < kDefinitionLimit; ++k) {
        // A definition without rules ends the list, so those behind it are not read either.
        if (definitions[k].rules.empty())
            break;
        // Without '#' every number names the same file: it is read as number 000 only.
        if (number > 0 && !definitions[k].hasHash)
            continue;
        rules.setPackagePaths(paths_, k);
        const std::string path = paths_.get(AppPaths::kPackageFile);
        if (!fileExists(path))
            continue;
        // One existing file is enough for the scan to go on to the next number.
        found = true;
        if (resourceLog_)
            Log::resourceInfo("Load package [%s]", path.c_str());
        if (!mergePackage(uint8_t(k), uint8_t(number), path))
            return false;
    }
    return true;
}

bool FilePackageDBData::mergePackage(uint8_t definition, uint8_t number, const std::string& path)
{
    PackageRecord& record = packages_.assign(definition, number, path);
    auto file = WinFileStream::openForReading(path);
    if (!file)
        return Log::error("Can't open package [%s] file", path.c_str());
    MemoryStream directory;
    readPackageDirectory(*file, record, directory);
    // The sections are parsed from the directory held in memory, so the file can be closed first.
    file.reset();
    std::vector<PackageFileEntry> entries;
    PackageSectionInfo info;
    for (uint32_t s = 0; s < record.sectionCount; ++s) {
        // Sections merged before an unreadable one stay in the catalogue, and the package still
        // counts as merged.
        if (readPackageSection(record, entries, info, directory) < 0)
            break;
        catalogue_.mergeSection(info, entries);
    }
    return true;
}

// Runs after merging, when the sizes are final. Files past the limits stay in the catalogue, but
// idOf gives 0 for them, the same value as for a file not found.
void FilePackageDBData::reportUnaddressable() const
{
    const auto& groups = catalogue_.groups();
    if (groups.size() > FileId::kMaxGroups)
        Log::resourceError("Too many package groups: %u, files of groups after the first %u have no id",
                           unsigned(groups.size()), FileId::kMaxGroups);
    for (const PackageGroup& group : groups)
        if (group.entries.size() > FileId::kMaxEntries)
            Log::resourceError("Too many files in package group [%s]: %u, files after the first %u have no id",
                               group.groupName.c_str(), unsigned(group.entries.size()), FileId::kMaxEntries);
}

// decode checks only the arithmetic and entry() checks that the position exists, so an id that
// names no file gives null. Id 251,000,006 is offset 1,000,005 in database 1, hence group 2, index
// 5. The pointer goes into the catalogue's vector and must not be kept across clear or build.
PackageFileEntry* FilePackageDBData::entryOf(uint32_t id)
{
    uint32_t group = 0;
    uint32_t index = 0;
    if (!FileId::decode(kDatabaseIndex, id, group, index))
        return nullptr;
    return catalogue_.entry(group, index);
}

uint32_t FilePackageDBData::idOf(const CataloguePosition& position) const
{
    if (!position.found())
        return 0;
    return FileId::make(kDatabaseIndex, uint32_t(position.group), uint32_t(position.index));
}

bool FilePackageDBData::loadById(uint32_t id, MemoryStream& stream)
{
    if (id == 0)
        return Log::resourceError("Can't load invalid file handler");
    // The stream is not freed first: a stream loaded again keeps its buffer when the next
    // file fits it, and the packed bytes go through one kept buffer, so loads in a row
    // allocate nothing.
    PackageFileEntry* entry = entryOf(id);
    const uint8_t* stored = nullptr;
    const PackageLists::ReadResult read =
        entry ? packages_.readEntry(*entry, packed_, stored) : PackageLists::ReadResult::NotOpened;
    // The stored bytes may lie in packed_, so they are unpacked before that buffer is trimmed.
    const int32_t result =
        read == PackageLists::ReadResult::Read ? stream.unpack(stored, int32_t(entry->size)) : -1;
    // clear comes first because shrink_to_fit can reduce the capacity no further than the current
    // size.
    if (packed_.capacity() > kKeptPackedBytes) {
        packed_.clear();
        packed_.shrink_to_fit();
    }
    if (result >= 0) {
        stream.setPosition(0);
        return true;
    }
    stream.release();
    // An entry of size 0 that could not be opened counts as a successful load, with the stream
    // left released.
    if (read == PackageLists::ReadResult::NotOpened && entry && entry->size == 0)
        return true;
    std::string where;
    // An invalid id leaves the text empty, and the message then shows empty brackets.
    packagePath(id, where);
    if (read == PackageLists::ReadResult::NotOpened)
        return Log::resourceError("\t\tFailed load resource [%s]: READ OPENING FAILED", where.c_str());
    return Log::resourceError("\t\tFailed load resource [%s]: READ FAILED", where.c_str());
}

bool FilePackageDBData::findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                                    MemoryStream& stream)
{
    const uint32_t id = findFile(extension, name, mask);
    if (id == 0) {
        // The views need not end in a zero byte, which %s requires, so they are copied.
        const std::string n(name), x(extension), m(mask);
        return Log::resourceError("\t\tFailed load resource [%s%s] with mask [%s]: NOT FOUND", n.c_str(), x.c_str(),
                                  m.c_str());
    }
    return loadById(id, stream);
}

const char* FilePackageDBData::entryName(uint32_t id)
{
    const PackageFileEntry* e = entryOf(id);
    return e ? e->name : nullptr;
}

bool FilePackageDBData::packagePath(uint32_t id, std::string& text)
{
    const PackageFileEntry* e = entryOf(id);
    if (!e)
        return false;
    text = std::string("package\\") + e->name;
    return true;
}

bool FilePackageDBData::openStream(uint32_t id, std::unique_ptr<WinFileStream>& stream, uint32_t* sizeOut,
                                   bool writeMode)
{
    PackageFileEntry* e = entryOf(id);
    return e && packages_.openEntryStream(*e, stream, sizeOut, writeMode);
}

bool FilePackageDBData::closeStream(uint32_t id, std::unique_ptr<WinFileStream>& stream)
{
    PackageFileEntry* e = entryOf(id);
    return e && packages_.closeEntryStream(*e, stream);
}

uint32_t FilePackageDBData::countWithPrefix(std::string_view extension, std::string_view prefix,
                                            std::string_view mask)
{
    return catalogue_.countWithPrefix(extension, prefix, mask);
}

DataStream* FilePackageDBData::openFile(uint32_t id, uint32_t* sizeOut, bool writeMode)
{
    PackageFileEntry* e = entryOf(id);
    return e ? packages_.openEntry(*e, sizeOut, writeMode) : nullptr;
}

bool FilePackageDBData::closeFile(uint32_t id)
{
    PackageFileEntry* e = entryOf(id);
    return e && packages_.closeEntry(*e);
}

const FileMapping* FilePackageDBData::mapFile(uint32_t id, uint32_t* sizeOut)
{
    PackageFileEntry* e = entryOf(id);
    return e ? packages_.mapEntry(*e, sizeOut) : nullptr;
}

bool FilePackageDBData::unmapFile(uint32_t id)
{
    PackageFileEntry* e = entryOf(id);
    return e && packages_.unmapEntry(*e);
}

int FilePackageDBData::compareStamps(uint32_t f1, uint32_t f2)
{
    const PackageFileEntry* a = entryOf(f1);
    // The comma operator drops the log call's result and returns 0, the same answer as for equal
    // stamps.
    if (!a)
        return Log::resourceError("\n\n\n\nInvalid file index f1\n\n\n\n"), 0;
    const PackageFileEntry* b = entryOf(f2);
    if (!b)
        return Log::resourceError("\n\n\n\nInvalid file index f2\n\n\n\n"), 0;
    return a->stamp > b->stamp ? 1 : a->stamp < b->stamp ? -1 : 0;
}

uint32_t FilePackageDBData::findFile(std::string_view extension, std::string_view name, std::string_view mask)
{
    return idOf(catalogue_.find(extension, name, mask));
}

uint32_t FilePackageDBData::countFiles(std::string_view extension, std::string_view mask)
{
    return catalogue_.count(extension, mask);
}

uint32_t FilePackageDBData::nthFile(std::string_view extension, int32_t n, std::string_view mask)
{
    return idOf(catalogue_.nth(extension, n, mask));
}

void FilePackageDBData::clear()
{
    catalogue_.clear();
    lastPackageNumber_ = -1;
    packages_.clear();
}

} // namespace qm
