#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qm::fuzz {

// Mutates bytes in place, up to a bound; the new length (libFuzzer's LLVMFuzzerMutate).
using MutateBytes = std::function<std::size_t(std::uint8_t* data, std::size_t size, std::size_t maxSize)>;

// Mutates the engine state inside a whole save file and writes the file back around it:
// the same screenshot and header value, the state packed again, its sizes and the trailer
// made anew, so the mutation reaches the state's readers. The new size, or 0 when the bytes
// are no save file the reader accepts or the new file would exceed maxSize.
std::size_t mutateSaveState(std::uint8_t* data, std::size_t size, std::size_t maxSize, const MutateBytes& mutate);

} // namespace qm::fuzz
