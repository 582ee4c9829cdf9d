/*
 * Shared helpers of the harnesses: a log that stays current for the process, a temporary folder
 * for the run, input decoding, and checks that end in abort. The log and the folder are made on
 * first use and then reused by later inputs.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qm::fuzz {
namespace {

Log& quietLog()
{
    // Never enabled, so nothing reaches a file; never destroyed, so late messages at exit are safe.
    static Log* log = new Log;
    return *log;
}

} // namespace

QuietLog::QuietLog()
{
    Log::setCurrent(&quietLog());
}

QuietLog::~QuietLog()
{
    // Empties the log but leaves it current, so messages between two inputs still have somewhere
    // to go.
    quietLog().clear();
}

const test::TempFolder& folder()
{
    static const test::TempFolder run;
    return run;
}

std::string writeFile(const std::string& relative, std::span<const std::uint8_t> bytes)
{
    const std::string path = folder().native(relative);
    // An earlier file of the same name is replaced, so inputs can reuse one name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::uint32_t> tokens(const std::uint8_t* data, std::size_t size)
{
    // Rounds down: 7 bytes give one token. Building it by shifts keeps the value independent of
    // the host's byte order and of alignment.
    std::vector<std::uint32_t> out(size / 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint32_t(data[4 * i]) | std::uint32_t(data[4 * i + 1]) << 8 |
                 std::uint32_t(data[4 * i + 2]) << 16 | std::uint32_t(data[4 * i + 3]) << 24;
    return out;
}

void fail(const char* what, const char* fault)
{
    std::fprintf(stderr, "%s: %s\n", what, fault);
    std::abort();
}

void requireSameBytes(const char* what, MemoryStream& first, MemoryStream& second)
{
    // Compares the shared length first, so differing content is reported by offset before a
    // differing length is.
    const int32_t size = std::min(first.size(), second.size());
    for (int32_t i = 0; i < size; ++i)
        if (first.data()[i] != second.data()[i]) {
            std::fprintf(stderr, "%s: the second write differs at byte %i of %i\n", what, i, size);
            std::abort();
        }
    if (first.size() != second.size()) {
        std::fprintf(stderr, "%s: the writes hold %i and %i bytes\n", what, first.size(), second.size());
        std::abort();
    }
}

} // namespace qm::fuzz
