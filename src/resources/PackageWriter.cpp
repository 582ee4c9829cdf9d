/*
 * Collects files in memory, then lays them out as one package. The add method checks each file
 * against the field limits and the keys already taken, so write can copy names without checking
 * again. Then write sorts by group and name, puts each content block into the target and notes its
 * position and size, and builds the directory from those notes. The tail goes last because it
 * needs the position where the directory begins.
 */
#include "resources/PackageWriter.h"

#include "core/file/Directories.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/stream/WinFileStream.h"
#include "resources/PackageDirectory.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qm {

std::string PackageWriter::groupNameOf(const File& file)
{
    // Extension ".abc" with mask "xy" gives ".abc@xy"; without a mask it stays ".abc".
    return file.mask.empty() ? file.extension : file.extension + "@" + file.mask;
}

bool PackageWriter::add(File file)
{
    const std::string group = groupNameOf(file);
    // An embedded zero byte is refused because writeEntry measures the name with strnlen and would
    // cut it there.
    if (file.name.size() > kPackageNameMax || file.name.find('\0') != std::string::npos)
        return Log::resourceError("Package file name [%s] longer than %u bytes", file.name.c_str(), kPackageNameMax);
    if (group.size() > kPackageSectionStringMax)
        return Log::resourceError("Package group [%s] longer than %u bytes", group.c_str(), kPackageSectionStringMax);
    // The zero byte keeps the two parts apart: without it, group ".a" with name "bc" and group
    // ".ab" with name "c" would share one key.
    if (!keys_.insert(group + '\0' + file.name).second)
        return Log::resourceError("Package file [%s] added twice to group [%s]", file.name.c_str(), group.c_str());
    files_.push_back(std::move(file));
    return true;
}

void PackageWriter::writeString16(StreamWriter& writer, std::string_view text)
{
    writer.u16(uint16_t(text.size())).bytes(text.data(), int32_t(text.size()));
}

void PackageWriter::writeEntry(StreamWriter& writer, const PackageFileEntry& e)
{
    writer.u8(e.definitionIndex).u8(e.packageNumber).u16(e.reserved);
    // strnlen stops at the end of the array, so a name that fills it needs no terminator.
    writeString16(writer, std::string_view(e.name, strnlen(e.name, sizeof e.name)));
    writer.u32(e.offset).u32(e.size).u32(e.reserved2).u64(uint64_t(e.stamp));
}

void PackageWriter::writeSectionEnd(StreamWriter& writer, const PackageSectionInfo& info)
{
    writeString16(writer, info.groupName);
    writeString16(writer, info.extension);
    writeString16(writer, info.mask);
    writeString16(writer, info.descriptor);
}

bool PackageWriter::writeTail(DataStream& target, MemoryStream& directory, MemoryStream& header)
{
    // Taken before the directory block is written, since the trailer must hold that block's start.
    const int32_t directoryOffset = target.tell();
    if (directory.writePacked(target, true, kLevel) < 0 || header.writePacked(target, true, kLevel) < 0)
        return false;
    StreamWriter trailer(target);
    return trailer.u32(uint32_t(directoryOffset)).ok();
}

bool PackageWriter::writeDirectory(MemoryStream& directory, const std::vector<Placed>& placed, uint32_t& sections)
{
    StreamWriter writer(directory);
    // Each pass handles one run of equal group names, so the list must arrive sorted by group, or
    // a group would split into several sections. Two files of one group and one of another give
    // sections with counts 2 and 1, and raise the caller's counter by 2.
    for (size_t first = 0; first < placed.size(); ++sections) {
        const File& file = *placed[first].file;
        const std::string group = groupNameOf(file);
        size_t end = first;
        while (end < placed.size() && groupNameOf(*placed[end].file) == group)
            ++end;
        writer.u32(uint32_t(end - first));
        for (size_t i = first; i < end; ++i)
            writeEntry(writer, placed[i].entry);
        writeSectionEnd(writer, {group, file.extension, file.mask, {}});
        first = end;
    }
    return writer.ok();
}

bool PackageWriter::write(DataStream& target)
{
    std::vector<const File*> order;
    for (const File& file : files_)
        order.push_back(&file);
    std::sort(order.begin(), order.end(), [](const File* a, const File* b) {
        return std::forward_as_tuple(groupNameOf(*a), a->name) < std::forward_as_tuple(groupNameOf(*b), b->name);
    });
    std::vector<Placed> placed;
    for (const File* file : order) {
        Placed p{{}, file};
        p.entry.definitionIndex = definitionIndex_;
        p.entry.packageNumber = packageNumber_;
        // The length was limited in add; writeEntry later finds the name's end by the zeros after
        // it.
        std::memcpy(p.entry.name, file->name.data(), file->name.size());
        p.entry.offset = uint32_t(target.tell());
        p.entry.stamp = file->stamp;
        MemoryStream content;
        content.write(file->bytes.data(), int32_t(file->bytes.size()));
        const int32_t written = content.writePacked(target, file->compress, kLevel);
        // A failure here leaves the blocks already written in the target.
        if (written < 0)
            return false;
        p.entry.size = uint32_t(written);
        placed.push_back(p);
    }
    MemoryStream directory;
    uint32_t sections = 0;
    if (!writeDirectory(directory, placed, sections))
        return false;
    MemoryStream header;
    StreamWriter(header).u32(sections).u32(0); // no header names
    return writeTail(target, directory, header);
}

bool PackageWriter::save(std::string_view path)
{
    createDirectoriesForFile(path);
    auto file = WinFileStream::openForWriting(path);
    if (!file)
        return Log::resourceError("Can't create package file [%s]", std::string(path).c_str());
    return write(*file);
}

} // namespace qm
