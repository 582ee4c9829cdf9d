#pragma once

#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <string_view>

namespace qm {

class FilePackageData;

// The bytes of one packaged image file while a texture is made from it: the mapped file
// as it lies in the package, or, for a file that was stored compressed, its unpacked copy.
class PackagedImage {
public:
    PackagedImage() = default;
    ~PackagedImage() { close(); }
    PackagedImage(const PackagedImage&) = delete;
    PackagedImage& operator=(const PackagedImage&) = delete;

    // Id of the file, 0 when it is not packaged.
    static uint32_t find(FilePackageData* database, std::string_view extension, std::string_view name);
    bool open(FilePackageData& database, uint32_t id);
    void close();

    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    FilePackageData* database_ = nullptr;
    uint32_t id_ = 0;
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    MemoryStream unpacked_;
};

} // namespace qm
