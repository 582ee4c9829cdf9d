#pragma once

#include "core/stream/DataStream.h"

#include <memory>
#include <string_view>

namespace qm {
namespace os { class File; }

// A stream over an open file. Reads 0 at the end of the file, unlike MemoryStream.
class WinFileStream : public DataStream {
public:
    ~WinFileStream() override;

    // Reading opens an existing file; writing creates it anew. Null when it cannot be opened.
    static std::unique_ptr<WinFileStream> openForReading(std::string_view path);
    static std::unique_ptr<WinFileStream> openForWriting(std::string_view path);

    // Overwrites the start of the file with count zeros.
    bool reserve(int32_t count) override;
    int32_t write(const void* source, int32_t length) override;
    int32_t read(void* destination, int32_t length) override;
    int32_t tell() override;
    int32_t setPosition(int32_t position) override;
    int32_t size() override;

    bool writable() const;
    os::File& file() { return *file_; }

private:
    explicit WinFileStream(std::unique_ptr<os::File> file);
    std::unique_ptr<os::File> file_;
};

} // namespace qm
