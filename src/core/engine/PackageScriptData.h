#pragma once

#include "script/ScriptDataSource.h"

namespace qm {

class FilePackageDBData;

// The script host's and the variable databases' view of the resource database.
class PackageScriptData : public ScriptDataSource {
public:
    explicit PackageScriptData(FilePackageDBData& database) : database_(database) {}

    std::vector<std::string> fileNames(std::string_view extension) override;
    bool contains(std::string_view extension, std::string_view name, std::string_view mask) override;
    bool findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                     MemoryStream& stream) override;

private:
    FilePackageDBData& database_;
};

} // namespace qm
