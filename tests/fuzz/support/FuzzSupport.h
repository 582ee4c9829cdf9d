#pragma once

#include "core/log/Log.h"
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

} // namespace qm::fuzz
