#pragma once

#include <cstdint>

namespace qm {

class DataStream;
class FilePackageDBData;

// Base of the databases of one kind of game data: its extensions, package mask,
// source folder and description, loading from the packages, initialise and release.
class DataManager {
public:
    explicit DataManager(FilePackageDBData& database) : database_(database) {}
    virtual ~DataManager() = default;
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    virtual const char* sourceExtension() = 0;
    // The kind's package group.
    virtual const char* dataExtension() = 0;
    // The source folder is path-table entry 39 + this.
    virtual int32_t sourceFolder() = 0;
    virtual const char* description() = 0;
    // Null or empty for none.
    virtual const char* packageMask() { return nullptr; }
    virtual const char* textAttribute() { return nullptr; }
    virtual int32_t integerAttribute() { return 0; }
    virtual const char* singleFileExtension() { return ""; }
    virtual const char* singleFileName() { return ""; }
    // Parses one packaged file; negative on failure.
    virtual int32_t loadResource(DataStream& stream, const char* name, int32_t flag) = 0;
    virtual int32_t exportResource(DataStream& stream, const char* name);
    virtual int32_t readSingleFile(DataStream& stream, const char* name, int32_t flag);
    virtual int32_t writeSingleFile(DataStream& stream, const char* name);
    // Builds a packaged file from a source file; in the game every kind refuses.
    virtual bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
        int32_t reserved) = 0;
    virtual bool initialize() = 0;
    virtual void release() = 0;

    // Every packaged file of the group, or the single file when the kind names one.
    bool loadFromPackages(int32_t flag);
    bool loadSingleFile(int32_t flag);

protected:
    FilePackageDBData& database() { return database_; }

private:
    const char* mask();

    FilePackageDBData& database_;
};

} // namespace qm
