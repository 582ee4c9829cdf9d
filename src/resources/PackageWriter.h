#pragma once

#include "resources/PackageFileEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

class DataStream;
class MemoryStream;
class StreamWriter;

// Writes one package file: the files' bytes (each a compressed block, or bare), the
// compressed directory with one section per group, the compressed header and the
// trailing directory offset. Used by the packaging tool and by tests.
class PackageWriter {
public:
    struct File {
        std::string extension; // with its dot
        std::string mask;      // empty for none
        std::string name;      // without extension
        std::vector<uint8_t> bytes;
        int64_t stamp = 0;
        bool compress = true;
    };

    static constexpr int kLevel = 9;

    PackageWriter(uint8_t definitionIndex, uint8_t packageNumber)
        : definitionIndex_(definitionIndex), packageNumber_(packageNumber) {}

    // False (and logged) when a name or string does not fit its field or the name is
    // already in the group.
    bool add(File file);
    bool write(DataStream& target);
    // Writes to a file at an engine path, creating its folders.
    bool save(std::string_view path);

    // Pieces of the format, also for building unusual packages.
    static void writeString16(StreamWriter& writer, std::string_view text);
    static void writeEntry(StreamWriter& writer, const PackageFileEntry& entry);
    static void writeSectionEnd(StreamWriter& writer, const PackageSectionInfo& info);
    // The directory and header as compressed blocks, then the trailer.
    static bool writeTail(DataStream& target, MemoryStream& directory, MemoryStream& header);

private:
    struct Placed {
        PackageFileEntry entry;
        const File* file;
    };
    static std::string groupNameOf(const File& file);
    static bool writeDirectory(MemoryStream& directory, const std::vector<Placed>& placed, uint32_t& sections);

    uint8_t definitionIndex_;
    uint8_t packageNumber_;
    std::vector<File> files_;
    std::unordered_set<std::string> keys_; // group and name of every file added
};

} // namespace qm
