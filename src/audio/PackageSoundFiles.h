#pragma once

#include "audio/SoundFiles.h"

namespace qm {

class FilePackageDBData;

// The ".ogg" files of the data packages; the resource kind is the package mask.
class PackageSoundFiles final : public SoundFiles {
public:
    explicit PackageSoundFiles(FilePackageDBData& database) : database_(database) {}

    bool exists(const char* kind, const char* name) override;
    uint32_t countWithPrefix(const char* kind, const char* prefix) override;
    bool load(const char* kind, const char* name, MemoryStream& out) override;

private:
    FilePackageDBData& database_;
};

} // namespace qm
