/*
 * Unpacks the state held in a save file, lets the given mutator change the plain bytes, and builds
 * a new file around the result. The caller's buffer is overwritten here only as the last step,
 * once the new file is complete and fits, so a failure on the way leaves the old bytes in place.
 */
#include "SaveStateMutator.h"

#include "core/stream/MemoryStream.h"
#include "game/SaveFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace qm::fuzz {
namespace {

// Room for the state to grow by in one mutation.
constexpr std::size_t kStateGrowth = 4096;

} // namespace

std::size_t mutateSaveState(std::uint8_t* data, std::size_t size, std::size_t maxSize, const MutateBytes& mutate)
{
    // The streams count in int32_t, which a larger size wouldn't survive in the casts below.
    if (size > std::size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    SaveLayout layout;
    MemoryStream state;
    if (checkSaveLayout(data, int32_t(size), layout) != SaveFault::None || !unpackSaveState(data, layout, state))
        return 0;
    const std::size_t head = std::size_t(layout.jpegSize) + kSaveHeaderTail;
    const std::size_t stateSize = std::size_t(state.size());
    // An empty state is handed over as one zero byte, so the mutator has something to change; a
    // state of 100 bytes may grow to 4196.
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(stateSize, 1) + kStateGrowth, 0);
    if (stateSize > 0)
        std::memcpy(bytes.data(), state.data(), stateSize);
    const std::size_t mutated = mutate(bytes.data(), std::max<std::size_t>(stateSize, 1), bytes.size());
    MemoryStream next;
    if (mutated > 0 && next.write(bytes.data(), int32_t(mutated)) != int32_t(mutated))
        return 0;
    MemoryStream file;
    SaveHeader header;
    header.jpegSize = layout.jpegSize;
    if (file.write(data, int32_t(head)) != int32_t(head) || writeSaveBlock(file, next) < 0 ||
        writeSaveTrailer(file, header) < 0 || std::size_t(file.size()) > maxSize)
        return 0;
    std::memcpy(data, file.data(), std::size_t(file.size()));
    return std::size_t(file.size());
}

} // namespace qm::fuzz
