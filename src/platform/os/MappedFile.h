#pragma once

#include <cstdint>
#include <string_view>

namespace qm::os {

// A file mapped into memory one view at a time. Views start on multiples of the
// allocation granularity that Windows uses, so offsets behave as stored data expects;
// a view must lie inside the file as it is when the view is mapped.
class MappedFile {
public:
    static constexpr uint32_t kAllocationGranularity = 65536;

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens an existing file for reading, or reading and writing. An empty file cannot
    // be mapped (as on Windows): lastError() is then EINVAL. Any open file and view
    // are dropped first.
    bool open(std::string_view path, bool writable);
    // Maps size bytes at offset; data() then addresses the byte at offset.
    bool mapView(uint32_t offset, uint32_t size);
    void unmapView();
    void close();

    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    int handle() const { return fd_; }
    void* viewBase() const { return viewBase_; }
    uint32_t viewSize() const { return viewSize_; }
    uint8_t* data() const { return data_; }
    // The errno of the last failure.
    int lastError() const { return lastError_; }

private:
    int fd_ = -1;
    bool writable_ = false;
    void* viewBase_ = nullptr;
    size_t viewLength_ = 0;
    uint32_t viewSize_ = 0;
    uint8_t* data_ = nullptr;
    int lastError_ = 0;
};

} // namespace qm::os
