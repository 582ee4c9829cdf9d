#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

class DataStream;
class FileMapping;

// A catalogue of packaged files addressed by file id (see FileId). Extensions are
// given with their dot, names without extension; an empty mask means none.
class FilePackageData {
public:
    virtual ~FilePackageData() = default;

    // The shared stream positioned at the file, or null; sizeOut gets the file's size.
    virtual DataStream* openFile(uint32_t id, uint32_t* sizeOut, bool writeMode) = 0;
    virtual bool closeFile(uint32_t id) = 0;
    // A mapping whose data() addresses the file's bytes, or null.
    virtual const FileMapping* mapFile(uint32_t id, uint32_t* sizeOut) = 0;
    virtual bool unmapFile(uint32_t id) = 0;
    // 1 when f1 is newer than f2, -1 when older, 0 when equal or either id is invalid.
    virtual int compareStamps(uint32_t f1, uint32_t f2) = 0;
    virtual uint32_t findFile(std::string_view extension, std::string_view name, std::string_view mask) = 0;
    virtual uint32_t countFiles(std::string_view extension, std::string_view mask) = 0;
    virtual uint32_t nthFile(std::string_view extension, int32_t n, std::string_view mask) = 0;
    virtual void clear() = 0;
};

} // namespace qm
