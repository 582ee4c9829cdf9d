#pragma once

#include "script/ScriptDataSource.h"

namespace qm {

class FilePackageDBData;

// The resource database as the script host and the variables read it.
class PackageDataSource : public ScriptDataSource {
public:
    explicit PackageDataSource(FilePackageDBData& database) : database_(database) {}

    std::vector<std::string> fileNames(std::string_view extension) override;
    bool contains(std::string_view extension, std::string_view name, std::string_view mask) override;
    bool findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                     MemoryStream& stream) override;

private:
    FilePackageDBData& database_;
};

} // namespace qm
