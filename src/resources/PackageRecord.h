#pragma once

#include "core/stream/WinFileStream.h"
#include "platform/os/MappedFile.h"
#include "resources/FileMapping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// One package file that the database found. At most one of its files is open on
// the shared stream or mapped at a time.
struct PackageRecord {
    static constexpr uint32_t kMapped = 4;
    static constexpr uint32_t kOpen = 8;
    static constexpr const char* kPlaceholderPath = "dummy";

    PackageRecord(uint8_t definitionIndex, uint8_t packageNumber)
        : definitionIndex(definitionIndex), packageNumber(packageNumber) {}

    // Frees the header names, the shared stream and any mapping.
    void reset();

    uint32_t directoryOffset = 0;
    std::string path = kPlaceholderPath;
    uint32_t flags = 0;
    FileMapping mapping;
    std::unique_ptr<WinFileStream> stream; // opened on first use
    // The whole file mapped read-only on the first load, so loads read no file; a load
    // outside it (the file has shrunk) reads through the stream.
    os::MappedFile loadView;
    bool loadViewTried = false;
    uint32_t sectionCount = 0;
    std::string headerNames; // zero-separated; read over, never used
    // Where the record sits in the database and how long its file is: entries are
    // checked against them while the directory is read.
    uint8_t definitionIndex = 0;
    uint8_t packageNumber = 0;
    uint32_t fileSize = 0;
};

} // namespace qm
