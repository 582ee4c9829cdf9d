#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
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

    // An entry to write (ResourceContainerWriter, the package tools).
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };
    // A loaded entry: its name and bytes inside the container's buffer, not copied apart.
    struct Item {
        std::string_view name;
        std::span<const uint8_t> data;
    };

    ResourceContainer(AppPaths& paths, std::string_view name, int32_t number);

    // Replaces the contents with the file's; false (logged) when it cannot be read.
    bool load();
    // Starts reading the file on a worker thread, while the caller goes on with other work:
    // the next load() of the same path takes what it read (and logs its failures then).
    void prefetch();
    // Reads the unpacked contents from their position on (copied once into the container's
    // buffer); a failure leaves the entries read before it.
    bool loadFromMemory(MemoryStream& contents);
    // Binary search by unsigned byte order; a miss is logged and gives null.
    const Item* find(std::string_view name) const;
    void clear();
    // The buffer the items point into; holding it keeps their bytes past a clear or reload.
    std::shared_ptr<const MemoryStream> buffer() const { return buffer_; }

    const std::string& name() const { return name_; }
    int32_t number() const { return number_; }
    const std::vector<Item>& entries() const { return entries_; }
    std::string path() const;
    void setResourceLog(bool on) { resourceLog_ = on; }

private:
    // The unpacked bytes of a file.
    struct Fetched {
        bool opened = false;
        int32_t got = 0;
        std::shared_ptr<MemoryStream> contents;
    };
    static Fetched fetch(const std::string& file);
    std::optional<Fetched> takePrefetched(const std::string& file);

    AppPaths& paths_;
    std::string name_;
    int32_t number_;
    bool read(std::shared_ptr<MemoryStream> buffer);

    std::string prefetchPath_;
    std::future<Fetched> prefetched_;

    bool resourceLog_ = true;
    std::shared_ptr<MemoryStream> buffer_;
    std::vector<Item> entries_;
};

} // namespace qm
