#pragma once

#include "resources/PackageRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class WinFileStream;
struct PackageFileEntry;

// The package records of the database, one list per rules definition indexed by
// package number, and the operations on one packaged file, which reach its package
// through the entry's definition index and package number.
class PackageLists {
public:
    // The record of definition k and number n, or null.
    PackageRecord* find(uint32_t definition, uint32_t number);
    // Makes list k hold records 0 to n (placeholders where no file was found) and
    // gives record n the path.
    PackageRecord& assign(uint8_t definition, uint8_t number, const std::string& path);
    // Resets and frees every record.
    void clear();

    // The package's shared stream positioned at the file, or null.
    DataStream* openEntry(PackageFileEntry& entry, uint32_t* sizeOut, bool writeMode);
    bool closeEntry(PackageFileEntry& entry);
    // The file's stored bytes, with openEntry's checks and messages: data addresses them
    // inside the package's load view, or in bytes after one positioned read. The shared
    // stream stays where it was.
    enum class ReadResult { Read, NotOpened, Failed };
    ReadResult readEntry(PackageFileEntry& entry, std::vector<uint8_t>& bytes, const uint8_t*& data);
    // Opens the package on the caller's own stream, which must hold no file yet.
    bool openEntryStream(PackageFileEntry& entry, std::unique_ptr<WinFileStream>& stream, uint32_t* sizeOut,
                         bool writeMode);
    bool closeEntryStream(PackageFileEntry& entry, std::unique_ptr<WinFileStream>& stream);
    // The package's mapping, whose data() addresses the file's first byte, or null.
    const FileMapping* mapEntry(PackageFileEntry& entry, uint32_t* sizeOut);
    bool unmapEntry(PackageFileEntry& entry);

private:
    PackageRecord* recordOf(const PackageFileEntry& entry, const char* what);
    // The entry's record with its shared stream open, or null (logged) when the entry or the
    // package is busy or the package cannot be opened.
    PackageRecord* openRecord(PackageFileEntry& entry);
    // The record's whole file mapped for loads (mapped on first use), or null.
    static const uint8_t* loadView(PackageRecord& record);

    std::vector<std::vector<std::unique_ptr<PackageRecord>>> lists_;
};

} // namespace qm
