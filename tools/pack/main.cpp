// The packer: builds a data package from a list of files, or lists a package.
//   qm-pack [-d DEFINITION] [-n NUMBER] PACKAGE LIST
//   qm-pack -l [-d DEFINITION] [-n NUMBER] PACKAGE
// DEFINITION is the index of the package's definition in the rules file, NUMBER its
// package number (both 0 by default). A listing shows every entry with the definition
// and number it names, whatever the options say. Each line of LIST is
//   EXTENSION MASK NAME SOURCE [raw]
// with "-" for no mask; SOURCE is relative to the list's folder; "raw" stores the file
// bare instead of as a compressed block, "packed" compresses it. Textures and movies
// (.dds .jpg .png .bik) are stored raw unless "packed" is given, because the engine reads
// them where they lie. Empty lines and lines starting with '#' are skipped.
#include "core/file/FilePath.h"
#include "core/file/TextLines.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/FileSystem.h"
#include "platform/os/NativePath.h"
#include "resources/PackageDirectory.h"
#include "resources/PackageRecord.h"
#include "resources/PackageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    bool list = false;
    int definition = 0;
    int number = 0;
    std::vector<std::string> paths;
};

std::string enginePath(const std::string& native)
{
    return qm::os::fromNativePath(native);
}

bool readSource(const std::string& path, std::vector<uint8_t>& bytes)
{
    auto file = qm::WinFileStream::openForReading(path);
    if (!file)
        return false;
    bytes.resize(size_t(file->size()));
    return bytes.empty() || file->read(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

bool storedRawByDefault(const std::string& extension)
{
    for (const char* raw : {".dds", ".jpg", ".png", ".bik"})
        if (extension == raw)
            return true;
    return false;
}

bool addLine(qm::PackageWriter& writer, const std::string& line, const std::filesystem::path& folder)
{
    std::istringstream fields(line);
    qm::PackageWriter::File file;
    std::string source, flag;
    if (!(fields >> file.extension >> file.mask >> file.name >> source) || file.extension[0] != '.') {
        std::fprintf(stderr, "bad list line: %s\n", line.c_str());
        return false;
    }
    fields >> flag;
    file.compress = flag == "packed" || (flag != "raw" && !storedRawByDefault(file.extension));
    if (file.mask == "-")
        file.mask.clear();
    const std::string path = enginePath((folder / source).string());
    if (!readSource(path, file.bytes)) {
        std::fprintf(stderr, "can't read %s\n", source.c_str());
        return false;
    }
    file.stamp = int64_t(qm::os::lastWriteTime(path));
    return writer.add(std::move(file));
}

bool build(const Options& o)
{
    qm::TextLines lines;
    if (!qm::readTextFileLines(qm::FilePath(enginePath(o.paths[1])), lines, false)) {
        std::fprintf(stderr, "can't read %s\n", o.paths[1].c_str());
        return false;
    }
    qm::PackageWriter writer(uint8_t(o.definition), uint8_t(o.number));
    const auto folder = std::filesystem::path(o.paths[1]).parent_path();
    for (const std::string& line : lines.lines)
        if (line[0] != '#' && !addLine(writer, line, folder))
            return false;
    return writer.save(enginePath(o.paths[0]));
}

bool list(const Options& o)
{
    qm::PackageRecord record(uint8_t(o.definition), uint8_t(o.number));
    record.path = enginePath(o.paths[0]);
    auto file = qm::WinFileStream::openForReading(record.path);
    if (!file)
        return false;
    qm::MemoryStream directory;
    const bool headerRead = qm::readPackageDirectory(*file, record, directory) >= 0;
    std::vector<qm::PackageFileEntry> entries;
    qm::PackageSectionInfo info;
    for (uint32_t s = 0; s < record.sectionCount; ++s) {
        if (qm::readPackageSection(record, entries, info, directory, true) < 0)
            return false;
        std::printf("[%s] extension [%s] mask [%s]: %zu files\n", info.groupName.c_str(), info.extension.c_str(),
                    info.mask.c_str(), entries.size());
        for (const auto& e : entries)
            std::printf("  %-32s definition %u number %u +%u %u bytes, stamp %lld\n", e.name,
                        unsigned(e.definitionIndex), unsigned(e.packageNumber), e.offset, e.size,
                        (long long)e.stamp);
    }
    return headerRead;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-l")
            o.list = true;
        else if ((arg == "-d" || arg == "-n") && i + 1 < argc)
            (arg == "-d" ? o.definition : o.number) = std::atoi(argv[++i]);
        else
            o.paths.push_back(arg);
    }
    const bool inByte = o.definition >= 0 && o.definition <= 255 && o.number >= 0 && o.number <= 255;
    return inByte && o.paths.size() == (o.list ? 1u : 2u);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [-d DEFINITION] [-n NUMBER] PACKAGE LIST\n"
                             "       %s -l [-d DEFINITION] [-n NUMBER] PACKAGE\n", argv[0], argv[0]);
        return 2;
    }
    const bool ok = options.list ? list(options) : build(options);
    for (const qm::LogRecord& record : qm::Log::current().records())
        std::fprintf(stderr, "%s\n", record.text.c_str());
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", options.paths[0].c_str());
    return ok ? 0 : 1;
}
