#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AppPaths;
class MemoryStream;

// A named set of byte blocks sorted by name, loaded whole from one file (the shader
// package is one). The file's path is application path 39 + number.
class ResourceContainer {
public:
    static constexpr int32_t kNameSize = 128;
    static constexpr int32_t kPathBase = 39;

    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };

    ResourceContainer(AppPaths& paths, std::string_view name, int32_t number);

    // Replaces the contents with the file's; false (logged) when it cannot be read.
    bool load();
    // Reads the unpacked contents; a failure leaves the entries read before it.
    bool loadFromMemory(MemoryStream& contents);
    // Binary search by unsigned byte order; a miss is logged and gives null.
    const Entry* find(std::string_view name) const;
    void clear() { entries_.clear(); }

    const std::string& name() const { return name_; }
    int32_t number() const { return number_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::string path() const;
    void setResourceLog(bool on) { resourceLog_ = on; }

private:
    AppPaths& paths_;
    std::string name_;
    int32_t number_;
    bool resourceLog_ = true;
    std::vector<Entry> entries_;
};

} // namespace qm
