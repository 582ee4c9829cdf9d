#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MemoryStream;

// What the script host and the variable databases read from the resource
// database: names of one extension's files and loading one file.
class ScriptDataSource {
public:
    virtual ~ScriptDataSource() = default;

    // Every file of the extension, whatever its mask, in the database's order.
    virtual std::vector<std::string> fileNames(std::string_view extension) = 0;
    virtual bool contains(std::string_view extension, std::string_view name, std::string_view mask) = 0;
    virtual bool findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                             MemoryStream& stream) = 0;
};

} // namespace qm
