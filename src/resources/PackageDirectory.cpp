#include "resources/PackageDirectory.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "resources/PackageRecord.h"

#include <cstring>
#include <string>

namespace qm {
namespace {

// A string16; one longer than max is read whole, reported through tooLong and cut.
std::string readString16(StreamReader& reader, uint32_t max, bool& tooLong)
{
    const uint16_t length = reader.u16();
    if (!reader.fits(length, 1))
        return {};
    std::string text(length, '\0');
    reader.bytes(text.data(), length);
    tooLong = length > max;
    if (tooLong)
        text.resize(max);
    return text;
}

// A bad count costs only what it counts: a package contributes what could be read. A
// section count beyond the directory is cut to what the directory can hold (its sections
// are then read until one fails), and the names, which nothing reads, may fail alone.
// False only when not even the section count could be read.
bool readHeader(PackageRecord& record, MemoryStream& header, int32_t directorySize)
{
    StreamReader reader(header);
    uint32_t sections = reader.u32();
    if (reader.failed()) {
        record.sectionCount = 0;
        if (header.size() > 0) // an unreadable block was reported already
            Log::resourceError("Bad package [%s] header at +%i", record.path.c_str(), reader.failureOffset());
        return false;
    }
    const auto sectionsThatFit = uint32_t(directorySize / kPackageMinSectionSize);
    if (sections > sectionsThatFit) {
        Log::resourceError("Bad package [%s] header: %u sections in %i bytes", record.path.c_str(), sections,
                           directorySize);
        sections = sectionsThatFit;
    }
    record.sectionCount = sections;
    const uint32_t names = reader.count(2);
    // Kept as one text with zero separators: its size stays within the header's bytes
    // whatever the count says.
    record.headerNames.clear();
    for (uint32_t i = 0; i < names && reader.ok(); ++i) {
        bool tooLong = false;
        record.headerNames += readString16(reader, kPackageHeaderNameMax, tooLong);
        record.headerNames += '\0';
        if (tooLong)
            Log::resourceError("Bad package [%s] header name: longer than %u bytes", record.path.c_str(),
                               kPackageHeaderNameMax);
    }
    if (reader.failed())
        Log::resourceError("Bad package [%s] header at +%i", record.path.c_str(), reader.failureOffset());
    return true;
}

const char* entryFault(const PackageRecord& record, const PackageFileEntry& e, bool keepOtherPackages)
{
    if (!keepOtherPackages && (e.definitionIndex != record.definitionIndex || e.packageNumber != record.packageNumber))
        return "it names another package";
    if (uint64_t(e.offset) + e.size > record.fileSize)
        return "it lies outside the file";
    return nullptr;
}

bool readEntry(StreamReader& reader, const PackageRecord& record, PackageFileEntry& e, bool keepOtherPackages)
{
    e.definitionIndex = reader.u8();
    e.packageNumber = reader.u8();
    e.reserved = reader.u16();
    bool tooLong = false;
    const std::string name = readString16(reader, kPackageNameMax, tooLong);
    std::memcpy(e.name, name.data(), name.size());
    e.offset = reader.u32();
    e.size = reader.u32();
    e.reserved2 = reader.u32();
    e.stamp = int64_t(reader.u64());
    if (!reader.ok())
        return false;
    const char* fault = tooLong ? "its name is longer than 63 bytes" : entryFault(record, e, keepOtherPackages);
    if (fault) {
        Log::resourceError("Skip package [%s] file [%s] at +%u with size %u: %s", record.path.c_str(), e.name,
                           e.offset, e.size, fault);
        return false;
    }
    return true;
}

} // namespace

int32_t readPackageDirectory(DataStream& file, PackageRecord& record, MemoryStream& directory)
{
    const int32_t size = file.size();
    record.fileSize = uint32_t(size > 0 ? size : 0);
    record.sectionCount = 0;
    if (size < 4) { // not even the trailer: reported like any other unreadable package
        Log::error("Fail read package data [%s]", record.path.c_str());
        Log::error("Fail read package header [%s]", record.path.c_str());
        return -1;
    }
    file.seek(4, DataStream::End);
    StreamReader trailer(file);
    record.directoryOffset = trailer.u32();
    if (!trailer.ok())
        return -1;
    // An offset past the trailer names no block; reading there would wrap around.
    const bool inside = uint64_t(record.directoryOffset) + MemoryStream::kHeaderSize + 4 <= uint64_t(size);
    if (inside)
        file.setPosition(int32_t(record.directoryOffset));
    if (!inside || directory.readPacked(file, false, -1) < 0)
        Log::error("Fail read package data [%s]", record.path.c_str());
    MemoryStream header;
    if (!inside || header.readPacked(file, false, -1) < 0)
        Log::error("Fail read package header [%s]", record.path.c_str());
    header.setPosition(0);
    directory.setPosition(0);
    if (!readHeader(record, header, directory.size()))
        return -1;
    return header.size() + directory.size();
}

int32_t readPackageSection(PackageRecord& record, std::vector<PackageFileEntry>& entries,
                           PackageSectionInfo& info, DataStream& directory, bool keepOtherPackages)
{
    record.headerNames.clear(); // read over, never used
    record.headerNames.shrink_to_fit();
    const int32_t start = directory.tell();
    StreamReader reader(directory);
    const uint32_t count = reader.count(PackageFileEntry::kMinStoredSize);
    if (reader.failed()) {
        Log::resourceError("Bad package [%s] directory at +%i: entry count beyond the data", record.path.c_str(),
                           start);
        return -1;
    }
    entries.clear();
    entries.reserve(count);
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        PackageFileEntry e;
        if (readEntry(reader, record, e, keepOtherPackages))
            entries.push_back(e);
    }
    bool tooLong[4] = {};
    info.groupName = readString16(reader, kPackageSectionStringMax, tooLong[0]);
    info.extension = readString16(reader, kPackageSectionStringMax, tooLong[1]);
    info.mask = readString16(reader, kPackageSectionStringMax, tooLong[2]);
    info.descriptor = readString16(reader, kPackageSectionStringMax, tooLong[3]);
    if (reader.failed()) {
        Log::resourceError("Bad package [%s] directory at +%i: section cut short", record.path.c_str(),
                           reader.failureOffset());
        return -1;
    }
    if (tooLong[0] || tooLong[1] || tooLong[2] || tooLong[3]) {
        Log::resourceError("Skip package [%s] section at +%i: its group strings are longer than %u bytes",
                           record.path.c_str(), start, kPackageSectionStringMax);
        entries.clear();
    }
    return directory.tell() - start;
}

} // namespace qm
