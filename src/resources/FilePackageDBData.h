#pragma once

#include "resources/FilePackageData.h"
#include "resources/PackageCatalogue.h"
#include "resources/PackageLists.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class AppPaths;
class MemoryStream;
class PackageRules;
class WinFileStream;

// The resource database: every package file that the rules file names, merged into
// one catalogue. Built once at start-up; ids stay valid until the next clear.
class FilePackageDBData : public FilePackageData {
public:
    static constexpr uint32_t kDatabaseIndex = 1;
    // Package numbers are stored in one byte.
    static constexpr int32_t kLastPackageNumber = 255;

    explicit FilePackageDBData(AppPaths& paths);
    ~FilePackageDBData() override;

    // Reads the rules file and merges every package it names.
    bool build();
    bool built() const { return built_; }
    bool readRules(PackageRules& rules);
    // With the switch on (the default), each package merged is logged.
    void setResourceLog(bool on) { resourceLog_ = on; }
    bool resourceLog() const { return resourceLog_; }

    // Unpacks one file into the stream (emptied first), positioned at 0.
    bool loadById(uint32_t id, MemoryStream& stream);
    bool findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                     MemoryStream& stream);
    // The file's name without extension, or null for an invalid id.
    const char* entryName(uint32_t id);
    // "package\" and the file's name, for messages; false for an invalid id.
    bool packagePath(uint32_t id, std::string& text);
    // The file on the caller's own stream, for readers that keep the package open.
    bool openStream(uint32_t id, std::unique_ptr<WinFileStream>& stream, uint32_t* sizeOut, bool writeMode);
    bool closeStream(uint32_t id, std::unique_ptr<WinFileStream>& stream);
    uint32_t countWithPrefix(std::string_view extension, std::string_view prefix, std::string_view mask);

    DataStream* openFile(uint32_t id, uint32_t* sizeOut, bool writeMode) override;
    bool closeFile(uint32_t id) override;
    const FileMapping* mapFile(uint32_t id, uint32_t* sizeOut) override;
    bool unmapFile(uint32_t id) override;
    int compareStamps(uint32_t f1, uint32_t f2) override;
    uint32_t findFile(std::string_view extension, std::string_view name, std::string_view mask) override;
    uint32_t countFiles(std::string_view extension, std::string_view mask) override;
    uint32_t nthFile(std::string_view extension, int32_t n, std::string_view mask) override;
    void clear() override;

    int32_t lastPackageNumber() const { return lastPackageNumber_; }
    const PackageCatalogue& catalogue() const { return catalogue_; }

private:
    bool mergePackages(const PackageRules& rules);
    bool mergeNumber(const PackageRules& rules, int32_t number, bool& found);
    bool mergePackage(uint8_t definition, uint8_t number, const std::string& path);
    void reportUnaddressable() const;
    PackageFileEntry* entryOf(uint32_t id);
    uint32_t idOf(const CataloguePosition& position) const;

    // Packed bytes of one load, kept for the next unless a large file grew them.
    static constexpr size_t kKeptPackedBytes = 1u << 20;
    std::vector<uint8_t> packed_;
    AppPaths& paths_;
    PackageCatalogue catalogue_;
    PackageLists packages_;
    int32_t lastPackageNumber_ = -1;
    bool built_ = false;
    bool resourceLog_ = true;
};

} // namespace qm
