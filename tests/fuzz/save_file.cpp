// A whole save file as the restore reads it: the layout check, the screenshot decode, the
// engine state inflated to its stated size and the session block at its front. Three
// mutations in four change the state inside the container and make the container whole
// again; the fourth changes the file's bytes as they are.
#include "SaveStateMutator.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "game/SaveFile.h"
#include "game/SaveGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    const size_t mutated = seed % 4 != 0 ? qm::fuzz::mutateSaveState(data, size, maxSize, LLVMFuzzerMutate) : 0;
    return mutated > 0 ? mutated : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::SaveLayout layout;
    if (qm::checkSaveLayout(data, int32_t(size), layout) == qm::SaveFault::None) {
        qm::MemoryStream file(static_cast<const void*>(data), int32_t(size));
        qm::SaveHeader header;
        qm::readSaveHeader(file, header);
        qm::MemoryStream state;
        if (qm::unpackSaveState(data, layout, state)) {
            if (uint32_t(state.size()) != layout.unpacked)
                std::abort();
            qm::SaveGame session;
            state.setPosition(4);
            session.readState(state);
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
