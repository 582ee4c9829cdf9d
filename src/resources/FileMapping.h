#pragma once

#include "platform/os/MappedFile.h"

#include <cstdint>
#include <string_view>

namespace qm {

// A read-only or read-write mapping of one file with at most one view at a time;
// failures are logged. Packages map their files through it.
class FileMapping {
public:
    bool open(bool writable, std::string_view path);
    // Afterwards data() points at the byte at offset of the file.
    bool mapView(uint32_t offset, uint32_t size);
    void unmapView() { file_.unmapView(); }
    void close() { file_.close(); }

    bool writable() const { return file_.writable(); }
    bool isOpen() const { return file_.isOpen(); }
    const void* viewBase() const { return file_.viewBase(); }
    uint32_t viewSize() const { return file_.viewSize(); }
    const uint8_t* data() const { return file_.data(); }

private:
    os::MappedFile file_;
};

} // namespace qm
