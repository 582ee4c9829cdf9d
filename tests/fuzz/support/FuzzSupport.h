#pragma once

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm::fuzz {

// Made at the start of every input: the engine's messages go to one log that is emptied
// when the input is done, so a long run keeps a flat memory profile.
class QuietLog {
public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// One temporary folder for the whole run, removed at exit.
const test::TempFolder& folder();

// Writes the bytes to a file of the run's folder; its native path.
std::string writeFile(const std::string& relative, std::span<const std::uint8_t> bytes);

// The input as whole little-endian 32-bit tokens (a trailing partial token is dropped).
std::vector<std::uint32_t> tokens(const std::uint8_t* data, std::size_t size);

// Reports the fault on stderr and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const char* fault);

// Aborts, naming the format and the first differing offset, unless both streams hold the
// same bytes.
void requireSameBytes(const char* what, MemoryStream& first, MemoryStream& second);

// The write-read-write check of a format whose reader accepted the input: write(out) writes
// what was read (false: the write failed), reread(in, out) reads those bytes into a fresh
// object and writes it again (false: the written bytes were refused). Both writes must
// succeed and match.
template <class Write, class Reread> void requireRoundTrip(const char* what, Write write, Reread reread)
{
    MemoryStream first;
    if (!write(first))
        fail(what, "what was read does not write");
    first.setPosition(0);
    MemoryStream second;
    if (!reread(first, second))
        fail(what, "the written bytes do not read back");
    requireSameBytes(what, first, second);
}

} // namespace qm::fuzz
